#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace reelvista::builder {

// The dialogs that the builder window asks the user through.
class BuilderPrompts {
  public:
    virtual ~BuilderPrompts() = default;

    // The folder-browse dialog: the chosen folder's full path, or nothing when cancelled.
    virtual std::optional<QString> chooseFolder(QWidget* parent) = 0;
    // The standard error box, showing the error's own text.
    virtual void showError(QWidget* parent, const QString& text) = 0;
    // An information box captioned with the application's title.
    virtual void showInformation(QWidget* parent, const QString& text) = 0;
    virtual void beep() = 0;
};

// The prompts as modal dialogs of the desktop.
class DialogPrompts : public BuilderPrompts {
  public:
    std::optional<QString> chooseFolder(QWidget* parent) override;
    void showError(QWidget* parent, const QString& text) override;
    void showInformation(QWidget* parent, const QString& text) override;
    void beep() override;
};

}  // namespace reelvista::builder

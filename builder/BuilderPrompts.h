#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace reelvista::builder {

// The dialogs that the builder window asks the user through. None of them waits: each opens
// and returns, and its answer comes later.
class BuilderPrompts {
  public:
    virtual ~BuilderPrompts() = default;

    // The folder-browse dialog; `chosen` gets the chosen folder's full path, and is not called
    // when the dialog is cancelled.
    virtual void chooseFolder(QWidget* parent, std::function<void(const QString&)> chosen) = 0;
    // The standard error box, showing the error's own text.
    virtual void showError(QWidget* parent, const QString& text) = 0;
    // An information box captioned with the application's title.
    virtual void showInformation(QWidget* parent, const QString& text) = 0;
    virtual void beep() = 0;
};

// The prompts as window-modal dialogs of the desktop.
class DialogPrompts : public BuilderPrompts {
  public:
    void chooseFolder(QWidget* parent, std::function<void(const QString&)> chosen) override;
    void showError(QWidget* parent, const QString& text) override;
    void showInformation(QWidget* parent, const QString& text) override;
    void beep() override;
};

}  // namespace reelvista::builder

#pragma once

#include <QDialog>

namespace reelvista::builder {

// The example window: one picture of a folder tree laid out for a build, filling the window.
class TFormSample : public QDialog {
    Q_OBJECT

  public:
    explicit TFormSample(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace reelvista::builder

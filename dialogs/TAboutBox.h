#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace reelvista::dialogs {

// The left edge that centres a button of the given width in a window of the given outer
// width, rounded to the nearest pixel, halves to the even one.
int centredButtonLeft(int outerWidth, int buttonWidth);

// The about window: the program's icon, name, version, rights notice and the designer's
// credit, whose click starts a mail to the author.
class TAboutBox : public QDialog {
    Q_OBJECT

  public:
    // programFolder: where the settings file with the author's mail address lies; empty for
    // the running program's folder.
    explicit TAboutBox(QWidget* parent = nullptr, QString programFolder = {});

    QLabel* Image1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Version2 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* Button2 = nullptr;

  public slots:
    void FormShow();
    void CommentsClick();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QString programFolder_;
};

}  // namespace reelvista::dialogs

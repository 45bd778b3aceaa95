#pragma once

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

namespace reelvista::dialogs {

// The media properties window: a description of the played item's file on the first page,
// the MediaInfo library's report on the second. Everything is read when the window is shown.
class TFrmMediaInfo : public QDialog {
    Q_OBJECT

  public:
    // playedPath: the path of the play-list row the player started last (may be empty).
    explicit TFrmMediaInfo(QString playedPath, QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QLineEdit* Edit_file = nullptr;
    QFrame* TePanel1 = nullptr;
    QLabel* TeLabel1 = nullptr;
    QLabel* TeLabel2 = nullptr;
    QLabel* TeLabel3 = nullptr;
    QLabel* TeLabel4 = nullptr;
    QLabel* TeLabel5 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

  public slots:
    void FormShow();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QString playedPath_;
};

}  // namespace reelvista::dialogs

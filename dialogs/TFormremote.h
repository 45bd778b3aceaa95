#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <functional>

#include "keys/KeyMap.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace reelvista::dialogs {

// The key-settings dialog: one edit box per player function with the key name the remote's
// receiver types for it, read from and saved to the key-map file in the program folder.
class TFormremote : public QDialog {
    Q_OBJECT

  public:
    explicit TFormremote(QString programFolder, QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QLineEdit* Edit7 = nullptr;
    QLineEdit* Edit8 = nullptr;
    QLineEdit* Edit9 = nullptr;
    QLineEdit* Edit10 = nullptr;
    QLineEdit* Edit11 = nullptr;
    QLineEdit* Edit12 = nullptr;
    QLineEdit* Edit13 = nullptr;
    QLineEdit* Edit14 = nullptr;
    QLineEdit* Edit15 = nullptr;
    QLineEdit* Edit16 = nullptr;
    QLineEdit* Edit17 = nullptr;
    QLineEdit* Edit18 = nullptr;
    QLineEdit* Edit19 = nullptr;
    QLineEdit* Edit20 = nullptr;
    QLineEdit* Edit21 = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* Lab_Saved = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

    // The edit box of a row of the key-map file (0 to 20, the file's order).
    QLineEdit* edit(std::size_t row) const { return edits_[row]; }
    // Whether the key map has been saved since the dialog was opened.
    bool hasSaved() const { return saved_; }

  signals:
    // The key-map file has just been written.
    void saved();

  public slots:
    void FormShow();
    void Button1Click();
    void Edit1Change();
    // Reads the key-map file into the edit boxes, or saves them into it. False when the save
    // failed, after telling the user why.
    bool RemoteKeyIni(bool save);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QString programFolder_;
    std::array<QLineEdit*, keys::kKeyFunctionCount> edits_{};
    bool saved_ = false;
};

// Opens the key-settings dialog modal to the parent's window, centred on the screen, and returns
// at once; saved runs after each save, so the caller loads the key map again. The dialog is
// destroyed when it closes. Null, and nothing shown, while such a dialog is open already.
TFormremote* showRemoteKeySettings(QWidget* parent, const QString& programFolder,
                                   std::function<void()> saved);

}  // namespace reelvista::dialogs

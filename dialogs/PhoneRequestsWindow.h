#pragma once

#include <QDialog>

#include <vector>

#include "phone/PhoneRoster.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace reelvista::dialogs {

// The request page's window: the address as a QR code and as text, why the page is not on
// when it is not, the host's PIN, and the phones that came with a button to block one. It shows
// what it is given and says what the user chose; the page's server is run elsewhere.
class PhoneRequestsWindow : public QDialog {
    Q_OBJECT
  public:
    explicit PhoneRequestsWindow(QWidget* parent = nullptr);

    // The page's address, or an empty one with the reason the page is not on.
    void showAddress(const QString& address, const QString& problem);
    // Whether a host PIN is set; the PIN itself is never shown, only kept as its digest.
    void showPin(bool set);
    void showPhones(const std::vector<phone::PhoneInfo>& phones);

  signals:
    // A new PIN, or an empty one when the host took the PIN away.
    void pinChosen(const QString& pin);
    void blockChosen(const QString& phone);

  private:
    void Btn_PhonePinClick();
    void Btn_PhonePinClearClick();
    void Btn_PhoneBlockClick();
    void followSelection();

    QLabel* Lab_PhoneQr;
    QLabel* Lab_PhoneAddress;
    QLabel* Lab_PhoneProblem;
    QLineEdit* Edit_PhonePin;
    QPushButton* Btn_PhonePin;
    QPushButton* Btn_PhonePinClear;
    QTableWidget* Grid_Phones;
    QPushButton* Btn_PhoneBlock;
};

}  // namespace reelvista::dialogs

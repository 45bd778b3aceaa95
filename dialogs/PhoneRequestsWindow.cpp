/*
 * Builds the phone request window and keeps its controls in step with what the owner passes in.
 * Data arrives through showAddress(), showPin() and showPhones(); the user's choices leave as
 * pinChosen and blockChosen, and the click handlers change no control themselves, so the owner has
 * to answer with another show call. Phones are identified by the id stored in the table's cells,
 * not by row or visible text. The PIN and block buttons follow the field's text and the table's
 * selection.
 */
#include "dialogs/PhoneRequestsWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "dialogs/QrCodeImage.h"

namespace reelvista::dialogs {

namespace {

constexpr int kQrScale = 6;
// Item data role that holds the phone's id, which no column displays.
constexpr int kIdRole = Qt::UserRole + 1;

// Sets the object name and returns the widget with its own type, so creating, naming and assigning
// fit in one expression.
template <typename Widget>
Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace

PhoneRequestsWindow::PhoneRequestsWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PhoneRequestsWindow"));
    setWindowTitle(QStringLiteral("手机点歌"));
    // Over the video in full screen too.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    auto* hint = new QLabel(QStringLiteral("用手机扫描二维码，在同一个家庭网络里点歌："), this);
    Lab_PhoneQr = named(new QLabel(this), "Lab_PhoneQr");
    Lab_PhoneQr->setAlignment(Qt::AlignCenter);
    Lab_PhoneAddress = named(new QLabel(this), "Lab_PhoneAddress");
    Lab_PhoneAddress->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Lab_PhoneAddress->setAlignment(Qt::AlignCenter);
    Lab_PhoneProblem = named(new QLabel(this), "Lab_PhoneProblem");
    Lab_PhoneProblem->setWordWrap(true);
    Lab_PhoneProblem->setStyleSheet(QStringLiteral("color: #b00020;"));
    Lab_PhoneProblem->hide();

    auto* pinRow = new QHBoxLayout;
    Edit_PhonePin = named(new QLineEdit(this), "Edit_PhonePin");
    Edit_PhonePin->setPlaceholderText(QStringLiteral("可不设"));
    Edit_PhonePin->setMaxLength(32);
    // Sized for the longer of the two placeholders that showPin() switches between, plus some room
    // for the frame, so that neither is cut off.
    Edit_PhonePin->setMinimumWidth(
        Edit_PhonePin->fontMetrics().horizontalAdvance(QStringLiteral("已设，输入新密码可更换")) +
        24);
    // The PIN is readable while it is being typed and masked once editing ends.
    Edit_PhonePin->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    Btn_PhonePin = named(new QPushButton(QStringLiteral("设置密码"), this), "Btn_PhonePin");
    // Matches the empty field; from here on the textChanged handler below decides.
    Btn_PhonePin->setEnabled(false);
    Btn_PhonePinClear =
        named(new QPushButton(QStringLiteral("取消密码"), this), "Btn_PhonePinClear");
    Btn_PhonePinClear->setEnabled(false);
    pinRow->addWidget(new QLabel(QStringLiteral("主持人密码："), this));
    pinRow->addWidget(Edit_PhonePin, 1);
    pinRow->addWidget(Btn_PhonePin);
    pinRow->addWidget(Btn_PhonePinClear);
    auto* pinHint = new QLabel(
        QStringLiteral("设了密码后，手机要输入它才能切歌、暂停、调音量和删除别人点的歌。"), this);
    pinHint->setWordWrap(true);

    Grid_Phones = named(new QTableWidget(0, 4, this), "Grid_Phones");
    Grid_Phones->setHorizontalHeaderLabels({QStringLiteral("手机"), QStringLiteral("地址"),
                                            QStringLiteral("主持人"), QStringLiteral("状态")});
    Grid_Phones->verticalHeader()->hide();
    Grid_Phones->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_Phones->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid_Phones->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The address takes what the short columns leave; nothing scrolls sideways.
    Grid_Phones->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Grid_Phones->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    Grid_Phones->setMinimumHeight(110);
    Btn_PhoneBlock = named(new QPushButton(QStringLiteral("阻止这部手机"), this), "Btn_PhoneBlock");
    // Stays off until followSelection() finds a selected phone that is not blocked yet.
    Btn_PhoneBlock->setEnabled(false);

    // Wide enough for the whole address with its key, and the PIN's hint.
    setMinimumWidth(
        fontMetrics().horizontalAdvance(QStringLiteral("http://255.255.255.255:65535/?k=")) +
        fontMetrics().horizontalAdvance(QString(32, QLatin1Char('f'))) + 60);
    layout->addWidget(hint);
    layout->addWidget(Lab_PhoneQr);
    layout->addWidget(Lab_PhoneAddress);
    layout->addWidget(Lab_PhoneProblem);
    layout->addLayout(pinRow);
    layout->addWidget(pinHint);
    layout->addWidget(new QLabel(QStringLiteral("连上的手机："), this));
    layout->addWidget(Grid_Phones, 1);
    layout->addWidget(Btn_PhoneBlock, 0, Qt::AlignRight);

    connect(Btn_PhonePin, &QPushButton::clicked, this, &PhoneRequestsWindow::Btn_PhonePinClick);
    connect(Btn_PhonePinClear, &QPushButton::clicked, this,
            &PhoneRequestsWindow::Btn_PhonePinClearClick);
    // Uses the same trimming as Btn_PhonePinClick(), so a field holding only spaces counts as
    // empty in both places.
    connect(Edit_PhonePin, &QLineEdit::textChanged, this,
            [this](const QString& text) { Btn_PhonePin->setEnabled(!text.trimmed().isEmpty()); });
    connect(Edit_PhonePin, &QLineEdit::returnPressed, this,
            &PhoneRequestsWindow::Btn_PhonePinClick);
    connect(Btn_PhoneBlock, &QPushButton::clicked, this, &PhoneRequestsWindow::Btn_PhoneBlockClick);
    connect(Grid_Phones, &QTableWidget::itemSelectionChanged, this,
            &PhoneRequestsWindow::followSelection);
}

void PhoneRequestsWindow::showAddress(const QString& address, const QString& problem) {
    // Both an empty address and a text that cannot be encoded give a null image; the label is then
    // hidden instead of leaving an old code on screen.
    const QImage code = address.isEmpty() ? QImage() : qrCodeImage(address, kQrScale);
    Lab_PhoneQr->setPixmap(code.isNull() ? QPixmap() : QPixmap::fromImage(code));
    Lab_PhoneQr->setVisible(!code.isNull());
    Lab_PhoneAddress->setText(address);
    Lab_PhoneProblem->setText(problem);
    Lab_PhoneProblem->setVisible(!problem.isEmpty());
    // The code and the problem text come and go, so the window is fitted again to what is visible
    // now.
    adjustSize();
}

void PhoneRequestsWindow::showPin(bool set) {
    // Removes a PIN just entered from the screen. Clearing also fires textChanged, which turns the
    // set button off again.
    Edit_PhonePin->clear();
    Edit_PhonePin->setPlaceholderText(set ? QStringLiteral("已设，输入新密码可更换")
                                          : QStringLiteral("可不设"));
    Btn_PhonePinClear->setEnabled(set);
}

void PhoneRequestsWindow::showPhones(const std::vector<phone::PhoneInfo>& phones) {
    // Remembers the selected phone by id before the rows are rewritten, because the same phone may
    // come back in another row. The id stays empty when there is no current row.
    const QString selected =
        Grid_Phones->currentRow() >= 0 && Grid_Phones->item(Grid_Phones->currentRow(), 0)
            ? Grid_Phones->item(Grid_Phones->currentRow(), 0)->data(kIdRole).toString()
            : QString();
    // Rows that remain keep their old items until setItem() below replaces them; the table owns
    // its items and deletes the replaced ones.
    Grid_Phones->setRowCount(int(phones.size()));
    for (int row = 0; row < int(phones.size()); ++row) {
        const phone::PhoneInfo& info = phones[std::size_t(row)];
        // Blocked wins over the connection count: a blocked phone with two connections still open
        // is shown as blocked, not as online.
        const QString state = info.blocked           ? QStringLiteral("已阻止")
                              : info.connections > 0 ? QStringLiteral("在线")
                                                     : QStringLiteral("离开");
        const QStringList cells{QStringLiteral("手机 %1").arg(info.number), info.address,
                                info.host ? QStringLiteral("是") : QString(), state};
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells.at(column));
            // The id goes into every cell of the row; the code that reads it back uses column 0.
            item->setData(kIdRole, info.id);
            Grid_Phones->setItem(row, column, item);
        }
        // If the selected phone was in row 0 and is now in row 2, the selection moves to row 2
        // with it.
        if (info.id == selected)
            Grid_Phones->selectRow(row);
    }
    // A phone can become blocked while the selection stays where it is, and then no selection
    // signal arrives, so the button is updated explicitly.
    followSelection();
}

void PhoneRequestsWindow::Btn_PhonePinClick() {
    const QString pin = Edit_PhonePin->text().trimmed();
    // Return in the field gets here even while the button is disabled. An empty text must stop
    // here, since an empty pinChosen means that the PIN is taken away.
    if (!pin.isEmpty())
        emit pinChosen(pin);
}

void PhoneRequestsWindow::Btn_PhonePinClearClick() {
    emit pinChosen(QString());
}

void PhoneRequestsWindow::Btn_PhoneBlockClick() {
    const int row = Grid_Phones->currentRow();
    // The current row is -1 when the table has none.
    if (row < 0 || !Grid_Phones->item(row, 0))
        return;
    emit blockChosen(Grid_Phones->item(row, 0)->data(kIdRole).toString());
}

// Reads the state back from the text in column 3, so the wording compared here must stay identical
// to the one showPhones() writes for a blocked phone, and the column order must not change without
// this index.
void PhoneRequestsWindow::followSelection() {
    const int row = Grid_Phones->currentRow();
    const bool blockable = row >= 0 && Grid_Phones->item(row, 3) &&
                           Grid_Phones->item(row, 3)->text() != QStringLiteral("已阻止");
    // The current row can outlast the selection, so a row that is current but no longer selected
    // does not enable the button.
    Btn_PhoneBlock->setEnabled(blockable && !Grid_Phones->selectedItems().isEmpty());
}

}  // namespace reelvista::dialogs

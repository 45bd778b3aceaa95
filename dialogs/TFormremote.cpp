/*
 * Builds a fixed-size dialog of two pages: one holds the edit boxes for the remote's key names,
 * the other a read-only table of the words to type. Text moves between the boxes and the key-map
 * file through RemoteKeyIni: showing the dialog loads the file, the save button writes it. The
 * boxes sit in an array indexed by file row, so the order on the screen is free to differ from the
 * order in the file. A successful save sets a flag, emits a signal and shows a label, which the
 * next edit hides. The opening function at the end refuses a second dialog while its first one
 * exists.
 */
#include "dialogs/TFormremote.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>

#include "keys/RemoteKeyIni.h"

namespace reelvista::dialogs {

namespace {

// The first dialog's 471 × 396, taller by the rows of the key and tempo functions.
constexpr QSize kClientSize(471, 396 + 6 * 24);
constexpr int kRowSpacing = 24;
constexpr int kFirstRowTop = 24;
constexpr int kLabelLeft = 16;
constexpr int kEditLeft = 152;
constexpr QSize kEditSize(129, 21);

// Position in kShownRows gives the place on the screen, fileRow the index in edits_. The eighth
// entry, for example, stands at 24 + 7 * 24 = 192 but holds file row 10. Rows 7 and 9 are absent
// here, so the constructor has to create their boxes itself.
struct DialogRow {
    // The row of the key-map file whose name the edit box holds.
    std::size_t fileRow;
    const char* editName;
    const char* labelName;
    const char* label;
};

// The shown rows from top to bottom.
constexpr DialogRow kShownRows[] = {
    {0, "Edit1", "Label1", "全屏幕视频"},  {1, "Edit2", "Label2", "退出程序"},
    {2, "Edit3", "Label3", "播放/暂停"},   {3, "Edit4", "Label4", "停止"},
    {4, "Edit5", "Label5", "慢速播放"},    {5, "Edit6", "Label6", "快速播放"},
    {6, "Edit7", "Label7", "声道"},        {10, "Edit11", "Label11", "增加音量"},
    {11, "Edit12", "Label12", "减小音量"}, {8, "Edit9", "Label9", "显示播放列表"},
    {12, "Edit13", "Label13", "节目上移"}, {13, "Edit14", "Label14", "节目下移"},
    {14, "Edit15", "Label15", "移除节目"}, {15, "Edit16", "Label16", "升调"},
    {16, "Edit17", "Label17", "降调"},     {17, "Edit18", "Label18", "原调"},
    {18, "Edit19", "Label19", "加快节奏"}, {19, "Edit20", "Label20", "减慢节奏"},
    {20, "Edit21", "Label21", "原节奏"},
};

// What to type for each key of the remote, shown on the help page.
constexpr std::pair<const char*, const char*> kHelpTable[] = {
    {"a~z", "a~z"},
    {"A~Z", "A~Z"},
    {"#,.;'*-+][", "#,.;'*-+]["},
    {"F1~F12", "F1~F12"},
    {"←", "LEFT"},
    {"→", "RIGHT"},
    {"↑", "UP"},
    {"↓", "DOWN"},
    {"ESC", "ESC"},
    {"BACK", "BACK"},
    {"INSERT", "INSERT"},
    {"DELETE", "DELETE"},
    {"HOME", "HOME"},
    {"END", "END"},
    {"PAGE UP", "PAGEUP"},
    {"PAGE DOWN", "PAGEDOWN"},
    {"SPACE", "SPACE"},
};

// The tab between key and word lines up the second column at the tab stop set on Memo1. The arrows
// are not ASCII, hence the conversion from UTF-8.
QString helpText() {
    QStringList lines{QStringLiteral("Remote control key\tWord")};
    for (const auto& [key, word] : kHelpTable)
        lines << QString::fromUtf8(key) + QLatin1Char('\t') + QString::fromUtf8(word);
    return lines.join(QLatin1Char('\n'));
}

QLineEdit* editBox(QWidget* parent, const char* name, int top) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(QRect(QPoint(kEditLeft, top), kEditSize));
    return edit;
}

// The width is 152 - 16 - 8 = 128, which leaves a gap of 8 pixels before the edit box.
QLabel* rowLabel(QWidget* parent, const char* name, const char* text, int top) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(kLabelLeft, top, kEditLeft - kLabelLeft - 8, kEditSize.height());
    return label;
}

}  // namespace

// Each slot of edits_ must hold a box before the default texts are set and the signals connected,
// because both loops use the pointers unchecked. Child widgets belong to their Qt parents and are
// destroyed with the dialog.
TFormremote::TFormremote(QString programFolder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      programFolder_(std::move(programFolder)) {
    setObjectName(QStringLiteral("TFormremote"));
    setWindowTitle(QStringLiteral("Remote Control Setup "));
    setFixedSize(kClientSize);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(QRect(QPoint(0, 0), kClientSize));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("功能键设置"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet2, QStringLiteral("     帮助     "));

    GroupBox1 = new QGroupBox(
        QStringLiteral("功能                                     遥控器控制键"), TabSheet1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    const int rowCount = static_cast<int>(std::size(kShownRows));
    // With 19 shown rows the height is 24 + 19 * 24 + 8 = 488, so the group ends at 496 within the
    // window's 540. A new row needs the height in kClientSize raised as well.
    GroupBox1->setGeometry(8, 8, 296, kFirstRowTop + rowCount * kRowSpacing + 8);

    int top = kFirstRowTop;
    for (const DialogRow& row : kShownRows) {
        rowLabel(GroupBox1, row.labelName, row.label, top);
        edits_[row.fileRow] = editBox(GroupBox1, row.editName, top);
        top += kRowSpacing;
    }
    // "Main menu" and "Back" have no function the user can set; their boxes keep the values
    // the file is written with.
    edits_[7] = editBox(GroupBox1, "Edit8", top);
    edits_[7]->hide();
    edits_[9] = editBox(GroupBox1, "Edit10", top);
    edits_[9]->hide();
    rowLabel(GroupBox1, "Label10", "Back", top)->hide();

    // The named members are aliases into the array, numbered one above the file row: Edit11 is
    // edits_[10].
    Edit1 = edits_[0];
    Edit2 = edits_[1];
    Edit3 = edits_[2];
    Edit4 = edits_[3];
    Edit5 = edits_[4];
    Edit6 = edits_[5];
    Edit7 = edits_[6];
    Edit8 = edits_[7];
    Edit9 = edits_[8];
    Edit10 = edits_[9];
    Edit11 = edits_[10];
    Edit12 = edits_[11];
    Edit13 = edits_[12];
    Edit14 = edits_[13];
    Edit15 = edits_[14];
    Edit16 = edits_[15];
    Edit17 = edits_[16];
    Edit18 = edits_[17];
    Edit19 = edits_[18];
    Edit20 = edits_[19];
    Edit21 = edits_[20];
    // These texts stay in the boxes when the load on showing finds no readable file.
    const keys::RemoteKeyNames names = keys::RemoteKeyIni::missingFileNames();
    for (std::size_t i = 0; i < keys::kKeyFunctionCount; ++i)
        edits_[i]->setText(names[i]);

    // The group's rows are placed relative to the group, the button relative to the page, so the
    // group's own top is added: 8 + 24 = 32.
    const int firstRowTop = GroupBox1->y() + kFirstRowTop;
    Button1 = new QPushButton(QStringLiteral("保存(&S)"), TabSheet1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(GroupBox1->geometry().right() + 20, firstRowTop - 2, 89, 25);
    connect(Button1, &QPushButton::clicked, this, &TFormremote::Button1Click);

    Lab_Saved = new QLabel(QStringLiteral("保存成功！"), TabSheet1);
    Lab_Saved->setObjectName(QStringLiteral("Lab_Saved"));
    Lab_Saved->setGeometry(Button1->x(), Button1->geometry().bottom() + 12, 120, 17);
    Lab_Saved->hide();
    // Connected after the default texts are set, and for the hidden boxes too. A later load also
    // fires this signal for each text it changes.
    for (QLineEdit* edit : std::as_const(edits_))
        connect(edit, &QLineEdit::textChanged, this, &TFormremote::Edit1Change);

    Memo1 = new QPlainTextEdit(TabSheet2);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 8, kClientSize.width() - 24, kClientSize.height() - 56);
    Memo1->setReadOnly(true);
    Memo1->setTabStopDistance(180);
    Memo1->setPlainText(helpText());
}

// Spontaneous show events come from the window system, for instance when a minimised window is
// restored. Loading then would overwrite what the user has typed but not saved, and centring would
// undo a move.
void TFormremote::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        if (const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
        FormShow();
    }
    QDialog::showEvent(event);
}

void TFormremote::FormShow() {
    RemoteKeyIni(false);
    PageControl1->setCurrentIndex(0);
    Lab_Saved->hide();
}

// The label is hidden first so that a failed save can't leave an earlier success message standing.
// saved_ is set before the signal, so a slot that asks hasSaved() already gets true.
void TFormremote::Button1Click() {
    Lab_Saved->hide();
    if (!RemoteKeyIni(true))
        return;
    saved_ = true;
    emit saved();
    Lab_Saved->show();
}

void TFormremote::Edit1Change() {
    Lab_Saved->hide();
}

// A load that finds nothing still returns true and leaves the boxes as they are. A save takes the
// hidden boxes along, so their rows keep their values in the file.
bool TFormremote::RemoteKeyIni(bool save) {
    if (!save) {
        if (const auto names = keys::RemoteKeyIni::read(programFolder_)) {
            for (std::size_t i = 0; i < keys::kKeyFunctionCount; ++i)
                edits_[i]->setText((*names)[i]);
        }
        return true;
    }
    keys::RemoteKeyNames names;
    for (std::size_t i = 0; i < keys::kKeyFunctionCount; ++i)
        names[i] = edits_[i]->text();
    QString error;
    if (keys::RemoteKeyIni::write(programFolder_, names, &error))
        return true;
    // open() returns at once, so the box must outlive this function: it lives on the heap and
    // deletes itself when closed.
    auto* box =
        new QMessageBox(QMessageBox::Warning, windowTitle(),
                        error + QStringLiteral("\n\n遥控器设定没有保存，输入的按键仍在窗口中。"),
                        QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("KeyMapNotSavedBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return false;
}

TFormremote* showRemoteKeySettings(QWidget* parent, const QString& programFolder,
                                   std::function<void()> saved) {
    // The guarded pointer turns null when the dialog is destroyed, which lets a later call open a
    // new one.
    static QPointer<TFormremote> open;
    if (open)
        return nullptr;
    auto* dialog = new TFormremote(programFolder, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    open = dialog;
    // An empty function is not connected, since calling it would throw. With the dialog as
    // context, the connection ends with the dialog.
    if (saved)
        QObject::connect(dialog, &TFormremote::saved, dialog, std::move(saved));
    dialog->open();
    return dialog;
}

}  // namespace reelvista::dialogs

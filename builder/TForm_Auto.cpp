/*
 * Lays out the build window by hand and joins its controls to a BuilderSession, which runs the
 * build and supplies the grid's model. Clicks go to the session, and its signals move the list
 * rows, the message line and the grid. The controls must exist before the session's signals are
 * connected and the filter list is filled, as both steps use them. The main folders are kept only
 * in their list box, while the filter entries come from the session at the start and go back to it
 * at the close. The window refuses to close while a build runs.
 */
#include "builder/TForm_Auto.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>

#include "builder/BuildMessages.h"
#include "builder/BuilderPrompts.h"
#include "builder/BuilderSettings.h"
#include "builder/BuilderTexts.h"
#include "builder/FileAssociations.h"
#include "builder/MainFolderEntry.h"
#include "builder/TFormSample.h"
#include "platform/PlatformError.h"

namespace reelvista::builder {

namespace {

constexpr int kAssociationDelayMs = 100;

// Hands the control back in its own type, so that creating, naming and placing fit in one
// assignment. The control belongs to the parent it was created with.
template <class Control>
Control* placed(Control* control, const char* name, int x, int y, int width, int height) {
    control->setObjectName(QLatin1String(name));
    control->setGeometry(x, y, width, height);
    return control;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, int x, int y,
                    int width, int height) {
    auto* pushButton = placed(new QPushButton(caption, parent), name, x, y, width, height);
    // Enter in the edit box must not start a build.
    pushButton->setAutoDefault(false);
    return pushButton;
}

// Wears the tooltip colours, which sets the lists the build fills apart from those the user edits.
QListWidget* infoList(QWidget* parent, const char* name, int x, int y, int width, int height) {
    auto* list = placed(new QListWidget(parent), name, x, y, width, height);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::Text, palette.color(QPalette::ToolTipText));
    list->setPalette(palette);
    return list;
}

// Copies the texts, so what the session receives does not change when the list box is edited
// later.
QStringList entries(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

}  // namespace

TForm_Auto::TForm_Auto(const BuilderContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      context_(context),
      session_(context.dm, context.startTreeReload, builderSettingsFile(context.programFolder)) {
    setObjectName(QStringLiteral("TForm_Auto"));
    setWindowTitle(QStringLiteral("自动建立媒体数据库"));
    // The controls stand at fixed pixel positions, so the window keeps one size.
    setFixedSize(787, 402);
    createControls();
    followTheBuild();
    FormCreate();
}

void TForm_Auto::followTheBuild() {
    // The row is the folder's index in the list the build was started with. It fits the list box
    // because removal is barred during a build and new folders are added at the end.
    connect(&session_, &BuilderSession::mainFolderEntered, ListBox0,
            [this](int row) { ListBox0->setCurrentRow(row); });
    connect(&session_, &BuilderSession::genreFoldersListed, this, [this](const QStringList& list) {
        // Each main folder brings its own genres, so the former ones go first; the rows announced
        // afterwards count from the start of the new list.
        ListBox1a->clear();
        ListBox1a->addItems(list);
    });
    connect(&session_, &BuilderSession::genreFolderEntered, ListBox1a,
            [this](int row) { ListBox1a->setCurrentRow(row); });
    connect(&session_, &BuilderSession::artistFoldersListed, this, [this](const QStringList& list) {
        ListBox2a->clear();
        ListBox2a->addItems(list);
    });
    connect(&session_, &BuilderSession::artistFolderEntered, ListBox2a,
            [this](int row) { ListBox2a->setCurrentRow(row); });
    connect(&session_, &BuilderSession::messageChanged, Lab_infor, &QLabel::setText);
    connect(&session_, &BuilderSession::compactionFailed, this,
            [this] { context_.prompts.beep(); });
    connect(&session_, &BuilderSession::buildFinished, this, &TForm_Auto::buildFinished);
    connect(&session_, &BuilderSession::gridShown, this, [this] {
        DBGrid1->setColumnWidth(0, 40);
        DBGrid1->setColumnWidth(1, 110);
    });
    connect(&session_, &BuilderSession::gridFailed, this,
            [this](const QString& text) { context_.prompts.showError(this, text); });
}

void TForm_Auto::createControls() {
    Label1 = placed(new QLabel(QStringLiteral("主文件夹 例子：D:\\Movies"), this), "Label1", 16, 3,
                    329, 17);
    ListBox0 = placed(new QListWidget(this), "ListBox0", 16, 24, 169, 81);
    Button_ADDdir = button(this, "Button_ADDdir", QStringLiteral("增加文件夹"), 200, 24, 113, 25);
    Button_Del = button(this, "Button_Del", QStringLiteral("移除文件夹"), 200, 56, 113, 25);
    Button_Make = button(this, "Button_Make", QStringLiteral("开始"), 200, 88, 113, 25);
    Label4 = placed(new QLabel(QStringLiteral("电影分类显示"), this), "Label4", 16, 110, 153, 16);
    ListBox1a = infoList(this, "ListBox1a", 16, 128, 209, 121);
    Label2 = placed(new QLabel(QStringLiteral("艺术家分类显示"), this), "Label2", 16, 254, 153, 16);
    ListBox2a = infoList(this, "ListBox2a", 16, 272, 209, 121);

    TeMemo1 = placed(new QPlainTextEdit(this), "TeMemo1", 240, 128, 185, 193);
    TeMemo1->setReadOnly(true);
    TeMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TeMemo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TeMemo1->setPlainText(texts::kInstructions);

    Lab_infor =
        placed(new QLabel(QStringLiteral("消息显示"), this), "Lab_infor", 240, 328, 201, 65);
    Lab_infor->setWordWrap(true);
    Lab_infor->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    TeLabel1 = placed(new QLabel(QStringLiteral("搜索过滤"), this), "TeLabel1", 352, 3, 105, 25);
    ListBox_Filter = placed(new QListWidget(this), "ListBox_Filter", 330, 24, 113, 57);
    ListBox_Filter->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With this policy the list shows its own actions as its context menu, so adding Menu_Remove
    // to it is all the menu needs.
    ListBox_Filter->setContextMenuPolicy(Qt::ActionsContextMenu);
    Menu_Remove = new QAction(QStringLiteral("Remove"), ListBox_Filter);
    Menu_Remove->setObjectName(QStringLiteral("Menu_Remove"));
    ListBox_Filter->addAction(Menu_Remove);
    Edit1 = placed(new QLineEdit(this), "Edit1", 330, 88, 65, 21);
    Edit1->setMaxLength(10);
    ButtonADD = button(this, "ButtonADD", QStringLiteral("增加"), 404, 88, 41, 25);

    DBGrid1 = placed(new QTableView(this), "DBGrid1", 464, 8, 313, 313);
    DBGrid1->setModel(&session_.grid());
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->verticalHeader()->hide();
    // The row height follows the font, with 4 pixels to spare.
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 4);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);

    // Created after Lab_infor, whose corner it covers.
    Button_sample = button(this, "Button_sample", QStringLiteral("文件夹例子"), 424, 352, 75, 25);
    Bnt_Close = button(this, "Bnt_Close", QStringLiteral("返回(&C)"), 672, 352, 75, 25);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kAssociationDelayMs);

    connect(Timer1, &QTimer::timeout, this, &TForm_Auto::Timer1Timer);
    connect(Button_ADDdir, &QPushButton::clicked, this, &TForm_Auto::Button_ADDdirClick);
    connect(Button_Del, &QPushButton::clicked, this, &TForm_Auto::Button_DelClick);
    connect(Button_Make, &QPushButton::clicked, this, &TForm_Auto::Button_MakeClick);
    connect(ButtonADD, &QPushButton::clicked, this, &TForm_Auto::ButtonADDClick);
    connect(Menu_Remove, &QAction::triggered, this, &TForm_Auto::Menu_RemoveClick);
    connect(Button_sample, &QPushButton::clicked, this, &TForm_Auto::Button_sampleClick);
    connect(Bnt_Close, &QPushButton::clicked, this, &TForm_Auto::Bnt_CloseClick);
}

void TForm_Auto::FormCreate() {
    ListBox_Filter->addItems(session_.storedExclusions());
    // Puts the file associations off until the event loop runs, so they do not hold up the
    // constructor.
    Timer1->start();
}

void TForm_Auto::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // After the show, so that an error box comes up over the window.
    if (!event->spontaneous())
        QMetaObject::invokeMethod(this, &TForm_Auto::FormShow, Qt::QueuedConnection);
}

void TForm_Auto::FormShow() {
    // Queued at the show: a window closed in the meantime reads nothing.
    if (!isVisible())
        return;
    DBGrid1->setColumnWidth(0, 40);
    DBGrid1->setColumnWidth(1, 110);
    session_.showLibrary();
}

void TForm_Auto::Timer1Timer() {
    // The timer repeats, so it is stopped before anything else; otherwise it could fire again 100
    // ms later, even while an error box is open.
    Timer1->stop();
    try {
        // An empty associatedFolder means the program's own folder is used.
        writeFileAssociations(context_.registry, context_.shell,
                              context_.associatedFolder.isEmpty() ? context_.programFolder
                                                                  : context_.associatedFolder);
    } catch (const platform::PlatformError& error) {
        context_.prompts.showError(this, error.text());
    }
}

void TForm_Auto::Button_ADDdirClick() {
    context_.prompts.chooseFolder(
        this, [list = QPointer<QListWidget>(ListBox0)](const QString& chosen) {
            if (const std::optional<QString> entry = mainFolderEntry(chosen); entry && list)
                list->addItem(*entry);
        });
}

void TForm_Auto::Button_DelClick() {
    // The walk goes by the list as it was at the start; a removal now would not stop it.
    if (session_.building())
        return;
    // Deleting an item also takes it out of its list box. The genre and artist lists are emptied
    // with it, since they show the folders of an earlier walk.
    qDeleteAll(ListBox0->selectedItems());
    ListBox1a->clear();
    ListBox2a->clear();
}

void TForm_Auto::Button_MakeClick() {
    const QStringList mainFolders = entries(ListBox0);
    // Answered here, before the session is asked, so nothing in the window changes.
    if (mainFolders.isEmpty()) {
        context_.prompts.showInformation(this, messages::kNoMainFolders);
        return;
    }
    // While a build runs no second one is asked for. When build() returns false the buttons and
    // the cursor stay as they are, because showBuilding(false) comes only with the buildFinished
    // signal.
    if (session_.building() || !session_.build(mainFolders, entries(ListBox_Filter)))
        return;
    showBuilding(true);
}

// While a build runs the start button and the removal of main folders are disabled and the
// hourglass stands over the window.
void TForm_Auto::showBuilding(bool building) {
    Button_Make->setEnabled(!building);
    Button_Del->setEnabled(!building);
    if (building)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void TForm_Auto::buildFinished(const BuildResult& result) {
    // The controls are released before the error box appears, so they are usable again whatever
    // the outcome was.
    showBuilding(false);
    if (result.outcome == BuildResult::Outcome::Failed)
        context_.prompts.showError(this, result.errorText);
}

void TForm_Auto::ButtonADDClick() {
    // Blanks around the entry are cut off, and an entry of blanks alone adds nothing, though the
    // edit box is still emptied.
    const QString typed = Edit1->text().trimmed();
    if (!typed.isEmpty())
        ListBox_Filter->addItem(typed);
    // Only the last entry, or "Remove" would take the earlier selection too.
    ListBox_Filter->setCurrentRow(ListBox_Filter->count() - 1, QItemSelectionModel::ClearAndSelect);
    Edit1->clear();
}

void TForm_Auto::Menu_RemoveClick() {
    // The list allows an extended selection, so several entries can go at once. A running build
    // keeps the entries it was started with.
    qDeleteAll(ListBox_Filter->selectedItems());
}

void TForm_Auto::Button_sampleClick() {
    // One example window at a time; a second click leaves the open one as it is.
    if (sample_)
        return;
    auto* sample = new TFormSample(this);
    // The window deletes itself on closing, so closed ones do not pile up under this parent.
    sample->setAttribute(Qt::WA_DeleteOnClose);
    sample->setWindowModality(Qt::WindowModal);
    sample_ = sample;
    // open() returns at once and does not wait for the window to be closed.
    sample->open();
}

void TForm_Auto::Bnt_CloseClick() {
    close();
}

bool TForm_Auto::FormCloseQuery() const {
    return !session_.building();
}

// The title bar's close button, Escape and Bnt_Close all end up here, because QDialog turns them
// into reject(), which calls done(). Returning early leaves the window visible, and that makes
// QDialog ignore the close request.
void TForm_Auto::done(int result) {
    if (closing_ || !FormCloseQuery())
        return;
    // Keeps a second close that arrives during FormClose() or QDialog::done() from handing the
    // entries over twice. It is cleared afterwards, so that a window shown again can be closed
    // again.
    closing_ = true;
    // Comes before the window is hidden and runs only once the close is certain, so a refused
    // close hands nothing to the session.
    FormClose();
    QDialog::done(result);
    closing_ = false;
}

void TForm_Auto::FormClose() {
    session_.close(entries(ListBox_Filter));
}

}  // namespace reelvista::builder

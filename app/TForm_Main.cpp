/*
 * Builds the main window and ties its areas together, then takes it from start-up to closing. The
 * constructor makes the frame, the areas and the menus in that order, since each stage uses
 * objects of the one before, and ends with FormCreate. The first show runs FormShow, and a timer
 * tick later takes over the command line. Closing goes through closeEvent, which may refuse while
 * the library is busy. The areas share one command table, one play list, one player and one media
 * graph, and the player calls back into the window through the PlayerView methods.
 */
#include "app/TForm_Main.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>

#include "app/AudioPath.h"
#include "app/Commands.h"
#include "app/DvdMenus.h"
#include "app/HelpArea.h"
#include "app/KeyTempoMenus.h"
#include "app/LibraryPane.h"
#include "app/PhoneArea.h"
#include "app/PlayListView.h"
#include "app/Player.h"
#include "app/RemoteControl.h"
#include "app/SongMemory.h"
#include "app/SoundMenus.h"
#include "app/StatusArea.h"
#include "app/StatusPanels.h"
#include "app/TransportArea.h"
#include "app/VideoArea.h"
#include "app/WindowLayout.h"
#include "library/TDM.h"
#include "platform/IniRegistry.h"
#include "platform/InstanceChannel.h"
#include "platform/LogCategories.h"
#include "platform/ProgramPaths.h"
#include "playback/GstMediaGraph.h"
#include "playback/VideoWindow.h"
#include "resources/Icons.h"

using namespace reelvista::app;

namespace {

constexpr int kCommandLineDelayMs = 500;
constexpr int kDesignHeight = 422;
const QString kIntroClip = QStringLiteral("Logoend.avi");
const QString kStartClip = QStringLiteral("Reelvista Start.avi");

// The menus' tables: object name, caption, command.
constexpr MenuEntry kFileMenuOpen[] = {
    {"Menu_Openfile", "打开文件(&O)...", Command::Menu_OpenfileClick},
};
// buildMenus finds MMExit1 by name and takes the entry just before it as the exit's separator, so
// the two must stay next to each other.
constexpr MenuEntry kFileMenuLibrary[] = {
    kMenuSeparator,
    {"Menu_Moviedatabase", "建立电影数据库(&M)    ", Command::Menu_MoviedatabaseClick},
    {"MMenuProperties", "属性(&P)", Command::MMenuPropertiesClick},
    {"MMenuRemote", "遥控器设定(&R)", Command::MMenuRemoteClick},
    kMenuSeparator,
    {"MMExit1", "退出(&Q)", Command::MMExit1Click},
};
constexpr MenuEntry kPlayMenuTransport[] = {
    {"MMPlay", "播放/暂停(&P)", Command::Btn_PlayClick},
    {"MMStop", "停止(&S)", Command::MMStopClick},
    kMenuSeparator,
};
constexpr MenuEntry kPlayMenuWindow[] = {
    kMenuSeparator,
    {"Menu_list", "播放列表(&L)", Command::Menu_listClick},
    kMenuSeparator,
    {"MMFullscr", "全屏幕(&F)", Command::Menu_FullscrClick},
    {"MMFullscr_Re", "窗口屏幕(&W)", Command::Menu_Fullscr_ReClick},
    {"MMDesktop", "视频显示到桌面(&D)", Command::Count},
    {"MMenutoTV", "视频显示到大屏幕电视(&T)      ", Command::MMenutoTVClick},
};
constexpr MenuEntry kMainPopupMenu[] = {
    {"Menu_SongManager", "建立电影数据库", Command::Menu_MoviedatabaseClick},
    kMenuSeparator,
};

// The row in buildMiddle has no margins or spacing of its own; one of these strips on either side
// keeps the splitter 4 pixels off the window's edges.
QWidget* marginSplitter(QWidget* parent) {
    auto* margin = new QWidget(parent);
    margin->setFixedWidth(4);
    return margin;
}

}  // namespace

// The command line is read from the application object, so that object must exist before the
// window. setCommandLine can still replace the arguments until the first timer tick reads them.
TForm_Main::TForm_Main(TDM& dm, reelvista::platform::InstanceChannel* channel, QWidget* parent)
    : QMainWindow(parent), dm_(dm), commandLine_(QCoreApplication::arguments()) {
    CreateParams();
    setObjectName(QStringLiteral("TForm_Main"));
    setWindowTitle(QStringLiteral("Reelvista和播放器"));
    setWindowIcon(reelvista::resources::applicationIcon());
    setMinimumSize(700, 95);
    resize(782, kDesignHeight);

    // The areas and menus receive the command table by reference, so it comes before all of them.
    commands_ = new Commands(this);
    commands_->add(Command::MMExit1Click, [this] { MMExit1Click(); });
    QWidget* band = buildTopBand();
    buildMiddle();
    buildStatusBar();
    buildAreas(band);
    buildMenus();
    setUpKeyboardOrder();

    TPlaySong.setObjectName(QStringLiteral("TPlaySong"));
    // The timer repeats by nature; TPlaySongTimer stops it in its first tick, so the work there is
    // done once.
    TPlaySong.setInterval(kCommandLineDelayMs);
    connect(&TPlaySong, &QTimer::timeout, this, &TForm_Main::TPlaySongTimer);

    if (channel) {
        connect(channel, &reelvista::platform::InstanceChannel::copyDataReceived, this,
                &TForm_Main::handleCopyData);
        connect(channel, &reelvista::platform::InstanceChannel::restoreRequested, this,
                &TForm_Main::handleRestore);
    }
    FormCreate();
}

// A QObject deleted by hand leaves its parent's list of children, so the base class does not
// delete it a second time.
TForm_Main::~TForm_Main() {
    // Hidden while the members still live: the areas' widgets read some of them as they hide
    // (the play list's view reads the list), and the child widgets go only after the members.
    hide();
    // No phone reaches the room while it goes.
    delete phone_;
    // What joined the graph leaves it before the graph goes.
    delete audioPath_;
}

void TForm_Main::CreateParams() {
    // The window class other starts look for; on X11 it becomes the WM_CLASS name.
    QCoreApplication::setApplicationName(QStringLiteral("Reelvista"));
    setProperty("windowClassName", QStringLiteral("Reelvista"));
}

// ---- the frame

QWidget* TForm_Main::buildTopBand() {
    auto* band = named(new QWidget(this), "TopBand");
    band->setFixedHeight(WindowLayout::kTopBandHeight);
    MainMenu1 = named(new QMenuBar(band), "MainMenu1");
    // Keeps the menu bar inside the band on platforms that would otherwise move it to a global
    // menu bar.
    MainMenu1->setNativeMenuBar(false);
    MainMenu1->move(6, 2);
    // The band takes the place of the main window's menu bar; buildMainPopupMenu gets it back
    // through menuWidget().
    setMenuWidget(band);
    return band;
}

void TForm_Main::buildMiddle() {
    BasicPanel1 = named(new QWidget(this), "BasicPanel1");
    auto* row = new QHBoxLayout(BasicPanel1);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    MainSplitter1 = named(new QSplitter(Qt::Horizontal, BasicPanel1), "MainSplitter1");
    MainSplitter1->setHandleWidth(3);
    // Neither pane can be dragged down to nothing.
    MainSplitter1->setChildrenCollapsible(false);
    PlayPanel = named(new QWidget(MainSplitter1), "PlayPanel");
    ListPanel = named(new QWidget(MainSplitter1), "ListPanel");
    MainSplitter1->addWidget(PlayPanel);
    MainSplitter1->addWidget(ListPanel);
    // Extra width goes to the video side, while the list side keeps its own when the window grows.
    MainSplitter1->setStretchFactor(0, 1);
    MainSplitter1->setStretchFactor(1, 0);
    // Together with the 3-pixel handle and the two 4-pixel margins this makes 781, close to the
    // first window width of 782. The splitter shares out any difference itself.
    MainSplitter1->setSizes({560, 210});

    row->addWidget(marginSplitter(BasicPanel1));
    row->addWidget(MainSplitter1, 1);
    row->addWidget(marginSplitter(BasicPanel1));
    setCentralWidget(BasicPanel1);
}

void TForm_Main::buildStatusBar() {
    StatusBar1 = named(new QStatusBar(this), "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setFixedHeight(WindowLayout::kStatusBarHeight);
    statusPanels = named(new StatusPanels(StatusBar1), "StatusPanels");
    StatusBar1->addWidget(statusPanels, 1);
    // First texts, shown until the panels are written again; the state word gives way at the first
    // phase that has a word.
    statusPanels->setText(0, QStringLiteral("Load..."));
    statusPanels->setText(3, QStringLiteral("0:00:00"));
    setStatusBar(StatusBar1);
}

void TForm_Main::buildAreas(QWidget* band) {
    // The graph comes first because the player and the audio path are built on it, and the player
    // before the areas that take a reference to it.
    MsPlayer1 = named(new reelvista::playback::GstMediaGraph({}, this), "MsPlayer1");
    player_ = new Player(*MsPlayer1, playList_, *this, this);
    audioPath_ = new AudioPath(*MsPlayer1, *player_, this);
    statusArea_ = new StatusArea(*statusPanels, *player_, this);

    // The full-screen question is passed as a function because video_ is still null here. It must
    // not be called before video_ has been set a few lines below.
    library_ = new LibraryPane({this, ListPanel, *statusPanels, dm_, playList_, *player_,
                                [this] { return videoFullScreen(); }},
                               *commands_);
    // Needs the library pane, so it follows it.
    transport_ = new TransportArea(band, *commands_, *player_, *library_);
    video_ = new VideoArea(PlayPanel, *commands_, *MsPlayer1);
    DvdMenus::ListAccess list{
        library_->playList(),
        [this](const QString& text, bool onePath) { library_->ADDtoList(text, onePath); },
        [this] { library_->GQList_TB2(); }};
    // VideoBox is looked up by its object name, here and for the remote control. The widget must
    // exist by then and keep that name, or the lookup yields null.
    dvd_ = new DvdMenus({this, *commands_, *player_, *MsPlayer1, std::move(list),
                         findChild<reelvista::playback::VideoWindow*>(QStringLiteral("VideoBox"))});
    // Passed as a function so that the help area gets the file last started at the moment it asks,
    // not at the time of building.
    help_ = new HelpArea(this, *commands_, [this] { return player_->lastStartedFile(); });
    remote_ = new RemoteControl({this, findChild<QWidget*>(QStringLiteral("VideoBox")), *commands_,
                                 *player_, *MsPlayer1, *transport_, *library_});
}

void TForm_Main::buildMenus() {
    QMenu* file = named(MainMenu1->addMenu(QStringLiteral("文件(&F)")), "MMFile");
    addMenuEntries(file, *commands_, kFileMenuOpen);
    dvd_->addOpenItems(file);
    addMenuEntries(file, *commands_, kFileMenuLibrary);

    QMenu* play = named(MainMenu1->addMenu(QStringLiteral("播放(&P)")), "MMPlayMenu");
    addMenuEntries(play, *commands_, kPlayMenuTransport);
    QMenu* popup = video_->popupMenu();
    popup->addSeparator();
    // The sound and key menus are built before the song memory and the phone area, whose
    // constructors are handed references to both.
    sound_ = new SoundMenus(play, popup, *commands_, {*player_, *MsPlayer1, audioPath_->balancer()},
                            this);
    keyTempo_ = new KeyTempoMenus(play, popup, *commands_, {*player_, *MsPlayer1}, this);
    songMemory_ = new SongMemory(reelvista::platform::programPaths().settingsFolder,
                                 {*player_, *sound_, *keyTempo_, *commands_}, this);
    songMemory_->addMenuItem(play);
    connect(songMemory_, &SongMemory::storeWarning, this, &TForm_Main::showSongMemoryWarning);
    phone_ = new PhoneArea({this, *commands_, *player_, *MsPlayer1, *library_, *transport_, *sound_,
                            *keyTempo_, reelvista::platform::programPaths().settingsFolder});
    // After the key settings, before the exit and its separator.
    QAction* exitSeparator = nullptr;
    // Taken after both tables are in the menu. The loop starts at 1 so that the entry before
    // always exists: with MMExit1 at index 9, the separator is entry 8. Without such an entry the
    // pointer stays null.
    const QList<QAction*> fileItems = file->actions();
    for (qsizetype i = 1; i < fileItems.size(); ++i)
        if (fileItems.at(i)->objectName() == QLatin1String("MMExit1"))
            exitSeparator = fileItems.at(i - 1);
    phone_->addMenuItems(file, exitSeparator);
    play->addSeparator();
    popup->addSeparator();
    dvd_->addPlayMenuItems(play);
    dvd_->addPopupItems(popup);
    addMenuEntries(play, *commands_, kPlayMenuWindow);

    QMenu* help = named(MainMenu1->addMenu(QStringLiteral("帮助(&H)")), "MMHelpMenu");
    help_->addHelpMenuItems(help);
    // The bar was placed with move() and no layout sizes it, so it is fitted here, after the last
    // top-level menu has been added.
    MainMenu1->adjustSize();
    buildMainPopupMenu();
}

void TForm_Main::buildMainPopupMenu() {
    // The window's own menu, on the band with the buttons and the title.
    PopupMenu_Main = named(new QMenu(this), "PopupMenu_Main");
    addMenuEntries(PopupMenu_Main, *commands_, kMainPopupMenu);
    help_->addPopupItems(PopupMenu_Main);
    QWidget* band = menuWidget();
    // With this policy the band emits customContextMenuRequested instead of handling the event
    // itself. The signal's point is relative to the band, while popup() wants screen coordinates,
    // hence mapToGlobal.
    band->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(band, &QWidget::customContextMenuRequested, this,
            [this, band](const QPoint& at) { PopupMenu_Main->popup(band->mapToGlobal(at)); });
}

// Tab walks the search box, the tree, the play list (while shown) and the controls of the band,
// in that order and round; a list shows by its frame that it has the focus.
void TForm_Main::setUpKeyboardOrder() {
    // The controls are found by object name, so this runs after the areas are built. A name that
    // is not found is left out and its neighbours are joined directly; eight controls found give
    // seven setTabOrder calls.
    QList<QWidget*> order;
    for (const char* name : {"Edit_Search", "TreeView_list", "epGrid_List", "Btn_Lowplay",
                             "Btn_Play", "Btn_Fastplay", "TrackBar_Volume", "TrackBar_Main"})
        if (auto* widget = findChild<QWidget*>(QString::fromLatin1(name)))
            order << widget;
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));
    for (auto* view : findChildren<QAbstractItemView*>())
        if (view->objectName() == QLatin1String("TreeView_list") ||
            view->objectName() == QLatin1String("epGrid_List"))
            view->setStyleSheet(QStringLiteral(
                "QAbstractItemView { border: 1px solid palette(mid); }"
                "QAbstractItemView:focus { border: 2px solid palette(highlight); }"));
}

// ---- the life cycle

void TForm_Main::setLibraryFolder(const QString& folder) {
    library_->setLibraryFolder(folder);
}

// Runs at the end of the constructor, before the window is shown. A caller may therefore still
// change the library folder with setLibraryFolder before FormShow asks for the reload.
void TForm_Main::FormCreate() {
    const reelvista::platform::ProgramPaths& paths = reelvista::platform::programPaths();
    ProgramFolder = paths.programFolder;
    library_->setLibraryFolder(paths.libraryFolder);
    player_->setProgramFolder(ProgramFolder);
    // A problem with the user folders does not stop the start; its text is handed to the library
    // pane.
    if (const QString problem = reelvista::platform::prepareUserFolders(paths); !problem.isEmpty())
        library_->setUserFolderProblem(problem);
    // Changes the width only; the height stays as the constructor set it.
    resize(790, height());
    // The tick needs a running event loop, so it cannot come while the constructor is still at
    // work.
    TPlaySong.start();
    setUpDecoders();
}

void TForm_Main::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!centred_) {
        // Set before the screen is asked for, so centring is tried on the first show only and a
        // window the user has moved stays put when shown again.
        centred_ = true;
        if (QScreen* screen = this->screen()) {
            // The frame's rectangle includes the title bar and borders, and move() takes the
            // frame's corner as well. On a free area 1920 wide starting at 0, a frame 790 wide
            // lands at x = 565.
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    // Restoring a minimised window shows it again; the start-up work runs once.
    if (!shown_) {
        // Set before the call, so that a further show event during FormShow cannot start the work
        // again.
        shown_ = true;
        FormShow();
    }
}

void TForm_Main::FormShow() {
    qCDebug(lcWindow) << "shown";
    library_->reloadLater();
    library_->setPlayListHeaders();
    LoadRemoteKeys();
    writeRendererValues();
    phone_->startFromSettings();
    // The name is appended without a separator, so dataFolder has to end with one for the clip to
    // be found inside it. A clip that does not exist is passed over silently.
    const QString intro = reelvista::platform::programPaths().dataFolder + kIntroClip;
    if (QFile::exists(intro))
        player_->playCompanionClip(intro, false);
}

void TForm_Main::TPlaySongTimer() {
    TPlaySong.stop();
    // Entry 0 is the program itself, so a single entry means that no file was given and the start
    // clip may play instead.
    if (commandLine_.size() <= 1) {
        const QString start = reelvista::platform::programPaths().dataFolder + kStartClip;
        if (QFile::exists(start))
            player_->playCompanionClip(start, true);
        return;
    }
    // With the program and two files the list has three entries, and entries 1 and 2 are added in
    // the order given.
    for (qsizetype i = 1; i < commandLine_.size(); ++i)
        library_->ADDtoList(commandLine_.at(i), true);
    // The command is the one behind the menu's play/pause item, so it is triggered only when the
    // graph is idle; otherwise it could pause what already plays.
    if (!MsPlayer1->active())
        commands_->trigger(Command::Btn_PlayClick);
}

void TForm_Main::handleCopyData(const reelvista::platform::CopyDataRecord& record) {
    // A blank text adds nothing; ADDtoList ignores it.
    library_->ADDtoList(reelvista::platform::copyDataText(record), true);
}

void TForm_Main::handleRestore() {
    if (isMinimized()) {
        showNormal();
    } else {
        // raise() changes the stacking order and activateWindow() asks for the keyboard focus;
        // many window systems may decline the second.
        raise();
        activateWindow();
    }
}

bool TForm_Main::FormCloseQuery() {
    if (closeForced_ || !library_->libraryBusy())
        return true;
    qCDebug(lcWindow) << "close refused: the library is busy";
    return false;
}

void TForm_Main::closeWithoutRefusal() {
    // Must come before close(), which delivers the close event at once; FormCloseQuery reads the
    // flag there.
    closeForced_ = true;
    close();
}

void TForm_Main::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        // An ignored close event leaves the window open, and FormClose has not run yet, so the
        // library and the player go on untouched.
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

// On an ordinary close FormCloseQuery has already found the library idle, so only a forced close
// needs shutDown first. The library is closed before the player is shut down.
void TForm_Main::FormClose() {
    qCDebug(lcWindow) << "closing" << (closeForced_ ? "at the end of the session" : "");
    // At the end of the session a load or a build that still runs is cancelled.
    if (closeForced_)
        library_->shutDown();
    library_->close();
    player_->shutDown();
}

void TForm_Main::MMExit1Click() {
    // Goes through closeEvent like the close box, so a busy library refuses this way out too.
    close();
}

void TForm_Main::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TForm_Main::FormResize() {
    // A resize can arrive before the areas exist. transport_ is made after the status panels and
    // the library pane, so this one test covers everything used below.
    if (!transport_)
        return;
    const int w = width();
    QWidget* infor = transport_->inforPanel();
    infor->resize(WindowLayout::inforPanelWidth(w), infor->height());
    // The path panel's width is worked out from the asked widths of the state and time panels.
    // setWidth then takes off the room of a visible notice.
    statusPanels->setWidth(
        1, WindowLayout::statusPanel1Width(w, statusPanels->width(0), statusPanels->width(3)));
    library_->playListView()->setFixedHeight(
        WindowLayout::playListHeight(height(), ListPanel->height()));
}

// ---- what the player shows

void TForm_Main::showMissingFile(const QString& path, std::function<void()> closed) {
    // Window-modal: the player goes on when the user has closed it.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("错误 - 源文件不存在！"),
                                QStringLiteral("invalid  file \n") + path, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("MissingFileBox"));
    // The box frees itself after closing, so no pointer to it is kept.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // finished comes however the box is closed, by its button or otherwise, so the player gets its
    // answer either way. closed must hold a function, as it is called without a test.
    connect(box, &QDialog::finished, this, [closed = std::move(closed)] { closed(); });
    box->open();
}

void TForm_Main::showSongMemoryWarning(const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Reelvista"), text,
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("SongMemoryBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TForm_Main::showErrorBox(const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Error"), text,
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("ErrorBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once; the caller goes on while the box is still on the screen.
    box->open();
}

void TForm_Main::beep() {
    QApplication::beep();
}

int TForm_Main::volumePosition() const {
    // The player's questions and orders are passed on to the areas without a null test, here and
    // in the methods below. The player must therefore not call them before buildAreas has
    // finished.
    return transport_->volumePosition();
}

void TForm_Main::setPositionBar(int value) {
    transport_->setPositionBar(value);
}

bool TForm_Main::videoFullScreen() const {
    return video_->videoFullScreen();
}

void TForm_Main::leaveFullScreen() {
    video_->leaveFullScreen();
}

// ---- the decoders and the sound items at the moments of the item switch

void TForm_Main::setUpDecoders() {
    // Filled during FormCreate, which is before FormShow or the timer tick can start a clip.
    audioPath_->decoderSlots().fill(
        loadDecoderNames(reelvista::platform::programPaths().settingsFolder));
    reelvista::platform::IniRegistry registry(reelvista::platform::IniRegistry::userStoreFile());
    removeExtensionKeys(registry);
}

void TForm_Main::LoadRemoteKeys() {
    // remote_ comes from buildAreas; FormShow calls this before it starts the intro clip.
    remote_->LoadRemoteKeys(reelvista::platform::programPaths().settingsFolder);
}

void TForm_Main::writeRendererValues() {
    reelvista::platform::IniRegistry registry(reelvista::platform::IniRegistry::userStoreFile());
    // The full name is needed: inside the class the plain name means this method, which takes no
    // argument and hides the free function.
    reelvista::app::writeRendererValues(registry);
}

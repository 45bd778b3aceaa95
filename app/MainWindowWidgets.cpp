// Builds the controls of the main window at their places.
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/StatusPanels.h"
#include "app/TForm_Main.h"
#include "app/WindowLayout.h"
#include "library/PlayListModel.h"
#include "library/PlayListView.h"
#include "playback/VideoWindow.h"
#include "resources/Icons.h"

using reelvista::app::StatusPanels;
using reelvista::app::WindowLayout;

namespace {

// Returns the pointer it was given with its own type, so a widget can be created, named and
// assigned in one expression.
template <typename Widget>
Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Buttons differ only in name, icon and x. They are 40 pixels wide and stand at 6, 54 and 102,
// which leaves 8 pixels between neighbours.
QToolButton* makeButton(QWidget* parent, const char* name, const QIcon& icon, int x) {
    auto* button = named(new QToolButton(parent), name);
    button->setIcon(icon);
    button->setIconSize(QSize(28, 28));
    button->setGeometry(x, 26, 40, 40);
    button->setAutoRaise(false);
    return button;
}

// Items are disabled unless the caller says otherwise. In this file the calls that pass true are
// the ones whose action is also connected to a handler, so an item that gains a handler needs
// both.
QAction* addItem(QMenu* menu, const char* name, const QString& caption, bool enabled = false) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setEnabled(enabled);
    return action;
}

QMenu* addSubmenu(QMenu* menu, const char* name, const QString& caption) {
    QMenu* submenu = menu->addMenu(caption);
    submenu->setObjectName(QString::fromLatin1(name));
    // The menu and the action that opens it are two objects; both get the name, so a lookup by
    // either type finds it.
    submenu->menuAction()->setObjectName(QString::fromLatin1(name));
    return submenu;
}

// A plain strip of fixed width that keeps the splitter 4 pixels away from the window's edge.
QWidget* marginSplitter(QWidget* parent) {
    auto* margin = new QWidget(parent);
    margin->setFixedWidth(4);
    return margin;
}

}  // namespace

// The band has no layout: its children sit at fixed coordinates, so a new control needs a free
// place of its own. It ends up as the window's menu widget, where buildMainPopupMenu fetches it
// again.
void TForm_Main::buildTopBand() {
    auto* topBand = named(new QWidget(this), "TopBand");
    topBand->setFixedHeight(WindowLayout::kTopBandHeight);

    MainMenu1 = named(new QMenuBar(topBand), "MainMenu1");
    // Keeps the menus inside the band on platforms that would otherwise move them to a system-wide
    // menu bar.
    MainMenu1->setNativeMenuBar(false);
    MainMenu1->move(6, 2);

    using namespace reelvista::resources;
    Btn_Lowplay = makeButton(topBand, "Btn_Lowplay", slowPlayIcon(), 6);
    Btn_Play = makeButton(topBand, "Btn_Play", playIcon(), 54);
    Btn_Fastplay = makeButton(topBand, "Btn_Fastplay", fastPlayIcon(), 102);
    Btn_Lowplay->setToolTip(QStringLiteral("慢放"));
    Btn_Play->setToolTip(QStringLiteral("播放/暂停"));
    Btn_Fastplay->setToolTip(QStringLiteral("快放"));

    TrackBar_Volume = named(new QSlider(Qt::Horizontal, topBand), "TrackBar_Volume");
    TrackBar_Volume->setGeometry(196, 31, 165, 31);
    // The page step of 6553 is a tenth of the range, so about ten page steps cross the bar. The
    // starting value of 32750 lies just under the middle, and as nothing is connected to the new
    // slider yet, setting it calls no handler.
    TrackBar_Volume->setRange(0, 65535);
    TrackBar_Volume->setValue(32750);
    TrackBar_Volume->setSingleStep(1000);
    TrackBar_Volume->setPageStep(6553);
    TrackBar_Volume->setToolTip(QStringLiteral("音量"));

    InforPanel = named(new QFrame(topBand), "InforPanel");
    InforPanel->setFrameShape(QFrame::StyledPanel);
    InforPanel->setGeometry(420, 24, 260, 49);
    auto* infoLayout = new QVBoxLayout(InforPanel);
    infoLayout->setContentsMargins(2, 2, 2, 2);
    infoLayout->setSpacing(2);
    Lab_Name2 = named(new QLabel(QStringLiteral("欢迎"), InforPanel), "Lab_Name2");
    Lab_Name2->setAlignment(Qt::AlignCenter);
    Lab_Name2->setWordWrap(true);
    // The height is fixed because the label wraps: a long title would otherwise grow and push the
    // position bar down. Label and bar take 22 and 18 of the panel's 49 pixels, and the stretch
    // between them absorbs the rest.
    Lab_Name2->setFixedHeight(22);
    // A label guesses the format by default; with plain text a title that contains something like
    // <b> is shown as it is written.
    Lab_Name2->setTextFormat(Qt::PlainText);
    TrackBar_Main = named(new QSlider(Qt::Horizontal, InforPanel), "TrackBar_Main");
    // The bar counts in parts of 10000, not in seconds: a value of 2500 is a quarter of the way
    // along, whatever the length of the item.
    TrackBar_Main->setRange(0, 10000);
    TrackBar_Main->setFixedHeight(18);
    infoLayout->addWidget(Lab_Name2);
    infoLayout->addStretch(1);
    infoLayout->addWidget(TrackBar_Main);

    // The main window takes ownership of the band and puts it where its menu bar would be.
    setMenuWidget(topBand);
}

// Builds the video side and the list side of the splitter. It must run before connectPlayer,
// buildTree and buildMenus, which use VideoBox, TreeView_list and epGrid_List.
void TForm_Main::buildMiddle() {
    BasicPanel1 = named(new QWidget(this), "BasicPanel1");
    auto* row = new QHBoxLayout(BasicPanel1);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    MainSplitter1 = named(new QSplitter(Qt::Horizontal, BasicPanel1), "MainSplitter1");
    MainSplitter1->setHandleWidth(3);
    // Neither side can be dragged down to nothing, so the video and the tree stay reachable.
    MainSplitter1->setChildrenCollapsible(false);

    PlayPanel = named(new QWidget(MainSplitter1), "PlayPanel");
    auto* playLayout = new QVBoxLayout(PlayPanel);
    playLayout->setContentsMargins(0, 0, 0, 0);
    // The black panel stands in for the video window while nothing plays: the video window
    // has no painting of its own, so it would keep whatever last covered it.
    VideoIdle = named(new QWidget(PlayPanel), "VideoIdle");
    // A plain child widget does not paint its background unless told to; with this it fills itself
    // with the Window colour, which is set to black below.
    VideoIdle->setAutoFillBackground(true);
    QPalette black = VideoIdle->palette();
    black.setColor(QPalette::Window, Qt::black);
    VideoIdle->setPalette(black);
    VideoIdle->setContextMenuPolicy(Qt::CustomContextMenu);
    playLayout->addWidget(VideoIdle);
    VideoBox = named(new reelvista::playback::VideoWindow(PlayPanel), "VideoBox");
    VideoBox->setContextMenuPolicy(Qt::CustomContextMenu);
    // Both widgets share one layout, and a hidden widget takes no space in it, so whichever is
    // visible fills the panel. showVideoWhenActive does the switching.
    playLayout->addWidget(VideoBox);
    // No graph is active yet, so the window starts with the black panel alone.
    VideoBox->hide();

    ListPanel = named(new QWidget(MainSplitter1), "ListPanel");
    auto* listLayout = new QVBoxLayout(ListPanel);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    TreeView_list = named(new QTreeView(ListPanel), "TreeView_list");
    TreeView_list->setHeaderHidden(true);
    epGrid_List = named(new reelvista::library::PlayListView(ListPanel), "epGrid_List");
    // The grid is the model's parent and deletes it, so the model needs no clean-up of its own.
    playListModel_ = new reelvista::library::PlayListModel(playList_, epGrid_List);
    epGrid_List->setModel(playListModel_);
    epGrid_List->setFixedHeight(WindowLayout::kPlayListHeight);
    // The play list stays out of sight until Menu_listClick shows it.
    epGrid_List->hide();
    // The tree has the only stretch, so it gets the height the grid gives up when it is hidden.
    listLayout->addWidget(TreeView_list, 1);
    listLayout->addWidget(epGrid_List);

    // The order of these two calls decides the indexes used below: 0 is the video side, 1 the list
    // side.
    MainSplitter1->addWidget(PlayPanel);
    MainSplitter1->addWidget(ListPanel);
    // When the window grows or shrinks, the video side takes the difference and the list side
    // keeps its width.
    MainSplitter1->setStretchFactor(0, 1);
    MainSplitter1->setStretchFactor(1, 0);
    // If the splitter is not as wide as the sum, Qt shares out its width in this proportion, so
    // the list side starts with roughly a quarter.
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
    // buildTree puts the progress bar into these panels, and UpdateMovielist and setStatusText
    // write to them, so they have to exist before any of those run.
    statusPanels = new StatusPanels(StatusBar1);
    StatusBar1->addWidget(statusPanels, 1);
    statusPanels->setText(0, QStringLiteral("Load..."));
    statusPanels->setText(3, QStringLiteral("0:00:00"));
    setStatusBar(StatusBar1);
}

// Runs after buildTopBand and buildMiddle, because it fills MainMenu1 and hangs context menus on
// the video widgets, the play list and the top band.
void TForm_Main::buildMenus() {
    QMenu* file = named(MainMenu1->addMenu(QStringLiteral("文件(&F)")), "MMFile");
    connect(addItem(file, "Menu_Openfile", QStringLiteral("打开文件(&O)..."), true),
            &QAction::triggered, this, &TForm_Main::Menu_OpenfileClick);
    addItem(file, "Menu_OpenDVD", QStringLiteral("打开&DVD..."));
    QMenu* disc = addSubmenu(file, "MMenuOpenDisc", QStringLiteral("打开光盘(&C)"));
    // Names and captions carry the same number, from MMenucdrom1 with DVDROM1 up to MMenucdrom4
    // with DVDROM4.
    for (int drive = 1; drive <= 4; ++drive)
        addItem(disc, qPrintable(QStringLiteral("MMenucdrom%1").arg(drive)),
                QStringLiteral("DVDROM%1").arg(drive));
    // Disabling the action that opens the submenu closes off the whole submenu, whatever its
    // entries say.
    disc->menuAction()->setEnabled(false);
    file->addSeparator();
    connect(addItem(file, "Menu_Moviedatabase", QStringLiteral("建立电影数据库(&M)    "), true),
            &QAction::triggered, this, &TForm_Main::Menu_MoviedatabaseClick);
    addItem(file, "MMenuProperties", QStringLiteral("属性(&P)"));
    addItem(file, "MMenuRemote", QStringLiteral("遥控器设定(&R)"));
    file->addSeparator();
    MMExit1 = addItem(file, "MMExit1", QStringLiteral("退出(&Q)"), true);
    connect(MMExit1, &QAction::triggered, this, &TForm_Main::MMExit1Click);

    QMenu* play = named(MainMenu1->addMenu(QStringLiteral("播放(&P)")), "MMPlayMenu");
    connect(addItem(play, "MMPlay", QStringLiteral("播放/暂停(&P)"), true), &QAction::triggered,
            this, &TForm_Main::Btn_PlayClick);
    connect(addItem(play, "MMStop", QStringLiteral("停止(&S)"), true), &QAction::triggered, this,
            &TForm_Main::MMStopClick);
    play->addSeparator();
    // A submenu starts out enabled, unlike the items from addItem, so one without entries has to
    // be switched off through its action.
    addSubmenu(play, "MMVKaraoke", QStringLiteral("声音(&A)"))->menuAction()->setEnabled(false);
    play->addSeparator();
    addItem(play, "MMDVD_ROOT", QStringLiteral("DVD 菜单(根)"));
    addItem(play, "MMDVD_next", QStringLiteral("下一章节"));
    addItem(play, "MMDVD_Previous", QStringLiteral("上一章节"));
    addItem(play, "MMDVD_Fast", QStringLiteral("快进"));
    addItem(play, "MMDVD_Rewind", QStringLiteral("回卷"));
    addSubmenu(play, "MMDVD_Audio", QStringLiteral("声音语言"))->menuAction()->setEnabled(false);
    addSubmenu(play, "MMDVD_Subtitle", QStringLiteral("字幕语言"))->menuAction()->setEnabled(false);
    play->addSeparator();
    Menu_list = addItem(play, "Menu_list", QStringLiteral("播放列表(&L)"), true);
    connect(Menu_list, &QAction::triggered, this, &TForm_Main::Menu_listClick);
    play->addSeparator();
    addItem(play, "MMFullscr", QStringLiteral("全屏幕(&F)"));
    addItem(play, "MMFullscr_Re", QStringLiteral("窗口屏幕(&W)"));
    addItem(play, "MMDesktop", QStringLiteral("视频显示到桌面(&D)"));
    addItem(play, "MMenutoTV", QStringLiteral("视频显示到大屏幕电视(&T)      "));

    QMenu* help = named(MainMenu1->addMenu(QStringLiteral("帮助(&H)")), "MMHelpMenu");
    addItem(help, "MMenu_Help", QStringLiteral("帮助主题(&H)"));
    addItem(help, "MMenu_HomePage", QStringLiteral("产品主页(&P)"));
    addItem(help, "MMenu_About", QStringLiteral("关于Reelvista(&A)..."));
    // The menu bar is in no layout, so nothing resizes it as menus are added. It has to be sized
    // once, after the last of them.
    MainMenu1->adjustSize();

    PopupMenu_DVD = named(new QMenu(this), "PopupMenu_DVD");
    Menu_Fullscr = addItem(PopupMenu_DVD, "Menu_Fullscr", QStringLiteral("全屏幕"));
    Menu_Fullscr_Re = addItem(PopupMenu_DVD, "Menu_Fullscr_Re", QStringLiteral("窗口屏幕"));
    Menu_Fullscr->setCheckable(true);
    Menu_Fullscr_Re->setCheckable(true);
    // The window starts outside full screen, so this item carries the tick. The pair is not
    // exclusive by itself: code that changes the mode must set both, as leaveFullScreen does.
    Menu_Fullscr_Re->setChecked(true);
    PopupMenu_DVD->addSeparator();
    connect(addItem(PopupMenu_DVD, "Menu_DVDPlay", QStringLiteral("播放"), true),
            &QAction::triggered, this, &TForm_Main::Btn_PlayClick);
    connect(addItem(PopupMenu_DVD, "Menu_DVD_Pause", QStringLiteral("暂停"), true),
            &QAction::triggered, this, &TForm_Main::Menu_DVD_PauseClick);
    // Either widget can be the one on screen, so both open the same menu. Each connection captures
    // its own widget, because the position is relative to the one that was clicked. The cast gives
    // the list a single element type, which the braces need.
    for (QWidget* video : {static_cast<QWidget*>(VideoBox), VideoIdle})
        connect(video, &QWidget::customContextMenuRequested, this,
                [this, video](const QPoint& at) { PopupMenu_DVD->popup(video->mapToGlobal(at)); });

    buildPlayListMenu();
    buildMainPopupMenu();
}

void TForm_Main::buildMainPopupMenu() {
    // The window's own menu, on the band with the buttons and the title.
    PopupMenu_Main = named(new QMenu(this), "PopupMenu_Main");
    connect(addItem(PopupMenu_Main, "Menu_SongManager", QStringLiteral("建立电影数据库"), true),
            &QAction::triggered, this, &TForm_Main::Menu_MoviedatabaseClick);
    PopupMenu_Main->addSeparator();
    addItem(PopupMenu_Main, "Menu_Help", QStringLiteral("帮助"));
    addItem(PopupMenu_Main, "Menu_homepage", QStringLiteral("产品主页"));
    addItem(PopupMenu_Main, "Menu_About", QStringLiteral("关于Reelvista...  "));
    // Fetches the band that buildTopBand handed to setMenuWidget; it would be null if that had not
    // run yet.
    QWidget* band = menuWidget();
    band->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(band, &QWidget::customContextMenuRequested, this,
            [this, band](const QPoint& at) { PopupMenu_Main->popup(band->mapToGlobal(at)); });
}

// The entries act on the row selected in the grid when they are triggered: the handlers read it
// then, so the menu remembers no row.
void TForm_Main::buildPlayListMenu() {
    PopupMenu_eplist = named(new QMenu(this), "PopupMenu_eplist");
    connect(addItem(PopupMenu_eplist, "Menu_Remove", QStringLiteral("移除"), true),
            &QAction::triggered, this, &TForm_Main::Menu_RemoveClick);
    PopupMenu_eplist->addSeparator();
    connect(addItem(PopupMenu_eplist, "Menu_Clear", QStringLiteral("全部清除"), true),
            &QAction::triggered, this, &TForm_Main::Menu_ClearClick);
    PopupMenu_eplist->addSeparator();
    connect(addItem(PopupMenu_eplist, "MenuUP", QStringLiteral("向上"), true), &QAction::triggered,
            this, &TForm_Main::MenuUPClick);
    connect(addItem(PopupMenu_eplist, "MenuDown", QStringLiteral("下移"), true),
            &QAction::triggered, this, &TForm_Main::MenuDownClick);
    PopupMenu_eplist->addSeparator();
    // Shares the handler of the double click below, so both ways of starting a row apply the same
    // check.
    connect(addItem(PopupMenu_eplist, "Menu_Playnowlist", QStringLiteral("立即播放"), true),
            &QAction::triggered, this, &TForm_Main::epGrid_ListDblClick);

    connect(epGrid_List, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The position is in viewport coordinates here as well, as for the tree.
        PopupMenu_eplist->popup(epGrid_List->viewport()->mapToGlobal(at));
    });
    connect(epGrid_List, &QAbstractItemView::doubleClicked, this, &TForm_Main::epGrid_ListDblClick);
    // The result tells the grid whether the key was used up; false leaves the key to the grid's
    // own handling.
    epGrid_List->keyFilter = [this](QKeyEvent* event) { return epGrid_ListKey(event); };
}

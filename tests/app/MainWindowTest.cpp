/*
 * Exercises the main window as a whole: its layout and texts, its menus, the play list, playback,
 * full screen, keys, the help and the open dialog. GoogleTest builds a fresh fixture for each
 * test, so each one starts with its own window, instance channel and temporary library folder. The
 * tests reach widgets, menu items and media graphs by object name, act through menu actions,
 * signals or simulated mouse and key events, and then read the state of the widgets, the player or
 * the play list. What happens after the call returns is polled with waitUntil. Process-wide
 * things, such as the settings file, the logging rules and the message handler, are put back by
 * the test that changes them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include "app/Commands.h"
#include "app/HelpArea.h"
#include "app/InterfaceLanguage.h"
#include "app/LibraryPane.h"
#include "app/PlayListView.h"
#include "app/Player.h"
#include "app/StatusPanels.h"
#include "app/TForm_Main.h"
#include "app/TitleLabel.h"
#include "dialogs/HelpViewer.h"
#include "library/TDM.h"
#include "platform/CopyDataRecord.h"
#include "platform/InstanceChannel.h"
#include "platform/ProgramPaths.h"
#include "playback/GstMediaGraph.h"
#include "playback/VideoWindow.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UrlRecorder.h"

using reelvista::app::LibraryPane;
using reelvista::app::Player;
using reelvista::app::PlayListView;
using reelvista::app::StatusPanels;
using reelvista::test::waitUntil;

namespace {

// Holds the window and what it depends on. The window is declared last because it is given the
// data module and the channel: members are built in order and destroyed in reverse, so both
// outlive it.
class MainWindow : public ::testing::Test {
  protected:
    // A fatal assertion in here keeps the test body from running, so the tests may rely on a valid
    // folder and a visible window.
    void SetUp() override {
        ASSERT_TRUE(libraryFolder_.isValid());
        window_.setLibraryFolder(libraryFolder_.path() + "/");
        // The list holds the program name alone, as argument zero, so there is no file name among
        // the arguments.
        window_.setCommandLine({QStringLiteral("reelvista")});
        // The help goes to the desktop's handler, which the tests record, whoever runs them.
        window_.findChild<reelvista::app::HelpArea*>()->setRunsAsAdministrator(
            [] { return false; });
        window_.show();
        ASSERT_TRUE(waitUntil([&] { return window_.isVisible(); }));
        // Focus belongs to the active window, and several tests compare
        // QApplication::focusWidget(), so the window is made active here.
        QApplication::setActiveWindow(&window_);
    }

    // Looks through all descendants for a child of that type and name. A missing one is recorded
    // with EXPECT, because the ASSERT macros need a function that returns void; the caller still
    // gets null, so use an ASSERT on the pointer where the test must stop there.
    template <typename T = QWidget>
    T* find(const char* name) {
        T* child = window_.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QAction* action(const char* name) { return find<QAction>(name); }
    // Looks up by type alone, without a name and without a check, so it relies on the window
    // having a LibraryPane.
    LibraryPane& pane() { return *window_.findChild<LibraryPane*>(); }
    PlayListView* grid() { return find<PlayListView>("epGrid_List"); }

    QTemporaryDir libraryFolder_;
    TDM dm_;
    reelvista::platform::InstanceChannel channel_{QStringLiteral("ReelvistaWindowTest")};
    TForm_Main window_{dm_, &channel_};
};

TEST_F(MainWindow, EveryRegionIsNamedAndPlaced) {
    EXPECT_EQ(window_.windowTitle(), QStringLiteral("Reelvista和播放器"));
    EXPECT_EQ(window_.width(), 790);
    EXPECT_EQ(window_.minimumSize(), QSize(700, 95));
    // The results are dropped on purpose: the check is the expectation inside find(), which prints
    // the name that is missing.
    for (const char* name :
         {"Btn_Lowplay", "Btn_Play", "Btn_Fastplay", "TrackBar_Volume", "InforPanel", "Lab_Name2",
          "TrackBar_Main", "BasicPanel1", "PlayPanel", "VideoBox", "MainSplitter1", "ListPanel",
          "TreeView_list", "epGrid_List", "StatusBar1"})
        find(name);

    for (const char* name : {"Btn_Lowplay", "Btn_Play", "Btn_Fastplay"}) {
        auto* button = find<QToolButton>(name);
        EXPECT_EQ(button->size(), QSize(40, 40));
        EXPECT_FALSE(button->icon().isNull());
    }
    EXPECT_EQ(find("Btn_Play")->pos(), QPoint(54, 26));
    EXPECT_EQ(find("TrackBar_Volume")->geometry(), QRect(196, 31, 165, 31));
    EXPECT_EQ(find("InforPanel")->width(), 283);
    auto* title = find<QLabel>("Lab_Name2");
    EXPECT_EQ(title->text(), QStringLiteral("欢迎"));
    EXPECT_FALSE(title->wordWrap());
    EXPECT_TRUE(title->toolTip().isEmpty());
    EXPECT_EQ(find("ListPanel")->width(), 210);
    // The play list starts hidden but has its height already; Menu_list brings it up.
    EXPECT_FALSE(grid()->isVisible());
    EXPECT_EQ(grid()->height(), 143);
    EXPECT_EQ(find("StatusBar1")->height(), 22);
}

TEST_F(MainWindow, TrackBarsHaveTheirRanges) {
    auto* volume = find<QSlider>("TrackBar_Volume");
    EXPECT_EQ(volume->maximum(), 65535);
    EXPECT_EQ(volume->value(), 32750);
    EXPECT_EQ(volume->singleStep(), 1000);
    EXPECT_EQ(volume->toolTip(), QStringLiteral("音量"));
    EXPECT_EQ(find<QSlider>("TrackBar_Main")->maximum(), 10000);
}

TEST_F(MainWindow, StatusPanelsStartWithTheirTexts) {
    auto* panels = find<StatusPanels>("StatusPanels");
    EXPECT_EQ(panels->text(0), QStringLiteral("Load..."));
    EXPECT_EQ(panels->text(3), QStringLiteral("0:00:00"));
    EXPECT_EQ(panels->width(0), 70);
    // This panel takes what the fixed widths leave of the window's starting width: 790 - 70 - 100
    // - 70 = 550. A change of the starting width or of another panel changes this number too.
    EXPECT_EQ(panels->width(1), 790 - 70 - 100 - 70);
    EXPECT_EQ(panels->width(3), 100);
}

TEST_F(MainWindow, ShownStateIsReset) {
    auto* player = window_.findChild<Player*>();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->Stopped());
    // Rows of the play list count from 1, as the header takes row 0, so 1 is the first entry even
    // while the list is empty.
    EXPECT_EQ(player->PlayRow(), 1);
    EXPECT_FALSE(pane().libraryBusy());
    EXPECT_EQ(grid()->columnWidth(0), 30);
    EXPECT_EQ(grid()->columnWidth(1), 120);
    EXPECT_EQ(grid()->columnWidth(2), 400);
}

TEST_F(MainWindow, MenusCarryTheirCaptions) {
    QStringList titles;
    for (QAction* menu : find<QMenuBar>("MainMenu1")->actions())
        titles << menu->text();
    // The whole list is compared, so an added, removed or reordered menu fails here. The ampersand
    // marks the letter that opens the menu with Alt.
    EXPECT_EQ(titles, (QStringList{"文件(&F)", "播放(&P)", "帮助(&H)"}));
    EXPECT_EQ(action("MMExit1")->text(), QStringLiteral("退出(&Q)"));
    EXPECT_EQ(action("Menu_list")->text(), QStringLiteral("播放列表(&L)"));
    EXPECT_EQ(action("MMenutoTV")->text(), QStringLiteral("视频显示到大屏幕电视(&T)      "));
    EXPECT_TRUE(action("Menu_Fullscr_Re")->isChecked());
    EXPECT_FALSE(action("Menu_Fullscr")->isChecked());
    // Items of features that are not there yet stay disabled.
    for (const char* name : {"MMDesktop", "MMDVD_ROOT", "Menu_DVDRoot"})
        EXPECT_FALSE(action(name)->isEnabled()) << name;

    for (const char* name :
         {"Menu_Moviedatabase", "Menu_MovieDB", "Menu_SongManager", "Menu_OpenDVD"})
        EXPECT_TRUE(action(name)->isEnabled()) << name;
    // These three captions differ only in the mnemonic and the trailing spaces. The comparison is
    // exact, so trimming them breaks the test.
    EXPECT_EQ(action("Menu_Moviedatabase")->text(), QStringLiteral("建立电影数据库(&M)    "));
    EXPECT_EQ(action("Menu_MovieDB")->text(), QStringLiteral("建立电影数据库  "));
    EXPECT_EQ(action("Menu_SongManager")->text(), QStringLiteral("建立电影数据库"));

    QStringList popup;
    // Separators are actions too, with no caption of interest, so they are left out before the
    // lists are compared.
    for (QAction* item : find<QMenu>("PopupMenu_eplist")->actions())
        if (!item->isSeparator())
            popup << item->text();
    EXPECT_EQ(popup, (QStringList{"移除", "全部清除", "向上", "下移", "立即播放", "下一首播放"}));
    QStringList tree;
    for (QAction* item : find<QMenu>("PopupMenu_List")->actions())
        if (!item->isSeparator())
            tree << item->text();
    EXPECT_EQ(tree, (QStringList{"立即播放", "下一首播放", "增加到列表", "建立电影数据库  "}));
}

TEST_F(MainWindow, SoundItemsComeInPairsWithTagsAndTheLastThreeHidden) {
    // The tag kept in the action's data is the stream's number. For tag 4 the pair is MMenuStream4
    // and MenuStream4, both with data 4, the main one captioned "Stream 04", and both hidden
    // because 4 is above 3.
    for (int tag = 1; tag <= 6; ++tag) {
        QAction* main = action(qPrintable(QStringLiteral("MMenuStream%1").arg(tag)));
        QAction* popup = action(qPrintable(QStringLiteral("MenuStream%1").arg(tag)));
        EXPECT_EQ(main->data().toInt(), tag);
        EXPECT_EQ(popup->data().toInt(), tag);
        EXPECT_EQ(main->text(), QStringLiteral("Stream 0%1").arg(tag));
        EXPECT_EQ(main->isVisible(), tag <= 3);
        EXPECT_EQ(popup->isVisible(), tag <= 3);
    }
}

// Each command is registered once under its handler's name; the menus' twin items run it
// and follow whether it is enabled.
TEST_F(MainWindow, TwinMenuItemsShareOneCommand) {
    auto* commands = window_.findChild<reelvista::app::Commands*>();
    ASSERT_NE(commands, nullptr);
    QAction* play = commands->action(reelvista::app::Command::Btn_PlayClick);
    ASSERT_NE(play, nullptr);
    // Counts runs of the shared action, not of the items. Two menu items and the tool button give
    // 3; the trigger while disabled returns false and adds nothing; the one after enabling gives
    // 4, which also confirms that the disabled one did not run.
    int runs = 0;
    QObject::connect(play, &QAction::triggered, [&] { ++runs; });
    action("MMPlay")->trigger();
    action("Menu_DVDPlay")->trigger();
    find<QToolButton>("Btn_Play")->click();
    EXPECT_EQ(runs, 3);
    play->setEnabled(false);
    EXPECT_FALSE(action("MMPlay")->isEnabled());
    EXPECT_FALSE(action("Menu_DVDPlay")->isEnabled());
    EXPECT_FALSE(commands->trigger(reelvista::app::Command::Btn_PlayClick));
    play->setEnabled(true);
    EXPECT_TRUE(commands->trigger(reelvista::app::Command::Btn_PlayClick));
    EXPECT_EQ(runs, 4);
}

TEST_F(MainWindow, PlayListMenuShowsAndHidesTheGridAndMovesFocus) {
    // The same item shows and hides the list. Focus has to leave the grid when it is hidden, and
    // it goes to the tree.
    action("Menu_list")->trigger();
    EXPECT_TRUE(grid()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), grid());
    action("Menu_list")->trigger();
    EXPECT_FALSE(grid()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), find("TreeView_list"));
}

TEST_F(MainWindow, AddedRowsAppearInTheGridWithTheLastSelected) {
    // One call can add several files, one path to a line with CR LF ends. Two paths fill grid rows
    // 1 and 2.
    pane().ADDtoList(QStringLiteral("/films/a.mkv\r\n/films/b.mkv\r\n"), false);
    auto* model = grid()->model();
    EXPECT_EQ(model->rowCount(), 5);  // six grid rows less the header
    // The model has no header row, so its row is the grid row less one: index(1, 1) is grid row 2.
    // Column 1 shows the file name without folder and extension, column 2 the full path.
    EXPECT_EQ(model->index(1, 1).data().toString(), QStringLiteral("b"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("路径"));
    EXPECT_EQ(grid()->selectedGridRow(), 2);

    // Removing the first entry moves the second up, so b.mkv is now at model row 0. The next free
    // row was 3 with two entries and is 2 with one.
    grid()->selectGridRow(1);
    action("Menu_Remove")->trigger();
    EXPECT_EQ(model->index(0, 2).data().toString(), QStringLiteral("/films/b.mkv"));
    EXPECT_EQ(pane().playList().nextListRow(), 2);
}

TEST_F(MainWindow, BlankHandOverIsIgnored) {
    // Emitting the channel's signal stands for a record handed over by another instance, with no
    // second process. Three spaces add nothing, so the next free row stays 1.
    emit channel_.copyDataReceived(reelvista::platform::makeCopyDataRecord(QStringLiteral("   ")));
    EXPECT_EQ(pane().playList().nextListRow(), 1);
    emit channel_.copyDataReceived(
        reelvista::platform::makeCopyDataRecord(QStringLiteral(" /f/c.mkv ")));
    // The spaces around the path are gone. The cell is addressed column first: column 2 is the
    // path, row 1 the first entry.
    EXPECT_EQ(pane().playList().hidden().cell(2, 1), QStringLiteral("/f/c.mkv"));
}

TEST_F(MainWindow, VideoWindowShowsOnlyWhileAGraphIsActive) {
    auto* idle = find("VideoIdle");
    auto* video = find("VideoBox");
    auto* graph = window_.findChild<reelvista::playback::GstMediaGraph*>("MsPlayer1");
    ASSERT_NE(graph, nullptr);
    EXPECT_FALSE(video->isVisible());
    EXPECT_TRUE(idle->isVisible());
    // Activating the graph is enough to swap the two widgets, with no file loaded. VideoIdle takes
    // the place of the video whenever the graph is inactive, so exactly one of them is visible at
    // each step.
    graph->setActive(true);
    EXPECT_TRUE(video->isVisible());
    EXPECT_FALSE(idle->isVisible());
    graph->setActive(false);
    EXPECT_FALSE(video->isVisible());
    EXPECT_TRUE(idle->isVisible());
}

TEST_F(MainWindow, HelpItemsOpenThePageOfTheProgramFolder) {
    // The recorder has to exist before the items are triggered, as it catches the addresses that
    // would otherwise go to the desktop.
    reelvista::test::UrlRecorder recorder;
    action("MMenu_Help")->trigger();
    action("Menu_Help")->trigger();
    // Checked first, and fatally, because the loop below would pass without a single comparison if
    // nothing had been recorded.
    ASSERT_EQ(recorder.urls().size(), 2u);
    for (const QUrl& url : recorder.urls())
        EXPECT_EQ(url.toLocalFile(), QCoreApplication::applicationDirPath() + "/Index.htm");
}

// The properties window opens from the file menu and from a double click on the title, and
// shows what it can before anything has played.
TEST_F(MainWindow, PropertiesOpenFromTheMenuAndTheTitle) {
    // Runs the given step, waits for a modal window, and returns its caption after closing it. If
    // none appears it returns an empty string, so the comparison outside fails instead of the test
    // hanging. The caption is copied before the close, and the wait for the destruction keeps the
    // next call from finding the old window.
    auto openedCaption = [&](const std::function<void()>& open) {
        open();
        QWidget* box = nullptr;
        if (!waitUntil([&] { return (box = QApplication::activeModalWidget()) != nullptr; }))
            return QString();
        const QString caption = box->windowTitle();
        QPointer<QWidget> watched(box);
        box->close();
        waitUntil([&] { return watched.isNull(); });
        return caption;
    };
    EXPECT_EQ(openedCaption([&] { action("MMenuProperties")->trigger(); }), "媒体属性显示");
    // A double click, as the mouse gives it: the window opens once the button is up.
    auto* title = find<QLabel>("Lab_Name2");
    // The check between the two mouse events shows that the double click alone opens nothing; the
    // release that follows does.
    EXPECT_EQ(openedCaption([&] {
                  QTest::mouseDClick(title, Qt::LeftButton);
                  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
                  QTest::mouseRelease(title, Qt::LeftButton);
              }),
              "媒体属性显示");
}

// The balancer joins the graph of a file with one audio stream only: a file with several
// plays through the decoder slots, a karaoke graphics file through neither.
TEST_F(MainWindow, BalancerJoinsOnlyTheGraphsOfSingleStreamFiles) {
    auto* player = window_.findChild<Player*>();
    auto* graph = window_.findChild<reelvista::playback::GstMediaGraph*>("MsPlayer1");
    player->setWaits({0, 0});
    // Asks the pipeline anew at each call, so the answer fits the file playing now.
    // gst_bin_get_by_name also searches nested bins and returns a reference the caller owns, which
    // ElementPtr takes over.
    auto balancerInGraph = [&] {
        reelvista::ElementPtr balancer(gst_bin_get_by_name(GST_BIN(graph->pipeline()), "Bal_KTV1"));
        return balancer != nullptr;
    };
    auto* title = find<QLabel>("Lab_Name2");
    // The order matters, as Playend() moves on to the next row: one audio stream first, then
    // several, then the karaoke graphics file.
    for (const char* name : {"tone.mp3", "mkv3.mkv", "karaoke.cdg"})
        pane().ADDtoList(reelvista::test::fixture(name), true);
    action("MMPlay")->trigger();

    // The title is part of the condition because the state alone could still be that of the file
    // before. The same holds for the wait after Playend().
    ASSERT_TRUE(waitUntil(
        [&] { return title->text() == "tone" && player->state() == Player::State::Playing; }));
    EXPECT_TRUE(balancerInGraph());
    EXPECT_FALSE(player->MultiStream());
    player->Playend();
    ASSERT_TRUE(waitUntil(
        [&] { return title->text() == "mkv3" && player->state() == Player::State::Playing; }));
    EXPECT_TRUE(player->MultiStream());
    EXPECT_FALSE(balancerInGraph());
    player->Playend();
    ASSERT_TRUE(waitUntil([&] { return title->text() == "karaoke"; }));
    // An inactive graph would lack the balancer for another reason, so this has to hold before its
    // absence means anything.
    ASSERT_TRUE(graph->active());
    EXPECT_FALSE(balancerInGraph());
    action("MMStop")->trigger();
}

TEST_F(MainWindow, FullScreenFollowsTheVideoAndItsCheckMarks) {
    auto* graph = window_.findChild<reelvista::playback::GstMediaGraph*>("MsPlayer1");
    auto* video = find<reelvista::playback::VideoWindow>("VideoBox");
    // Gives the check marks of "full screen" and "restore" in that order. One of the two is set at
    // each step: (false, true) in the window, (true, false) in full screen.
    auto marks = [&] {
        return std::pair{action("Menu_Fullscr")->isChecked(),
                         action("Menu_Fullscr_Re")->isChecked()};
    };
    // Nothing plays: the commands are ignored and the marks stay.
    emit video->doubleClicked();
    action("Menu_Fullscr")->trigger();
    action("MMFullscr")->trigger();
    EXPECT_FALSE(video->isFullScreenVideo());
    EXPECT_EQ(marks(), std::pair(false, true));

    // With an active graph the same signal now works, and it toggles: the first double click
    // enters full screen, the second leaves it.
    graph->setActive(true);
    emit video->doubleClicked();
    EXPECT_TRUE(video->isFullScreenVideo());
    EXPECT_EQ(marks(), std::pair(true, false));
    emit video->doubleClicked();
    EXPECT_FALSE(video->isFullScreenVideo());
    EXPECT_EQ(marks(), std::pair(false, true));
    action("MMFullscr")->trigger();
    EXPECT_TRUE(video->isFullScreenVideo());
    // Unlike the double click, this command does not toggle: in full screen it changes neither the
    // video nor the marks. Menu_Fullscr_Re is the way back.
    action("Menu_Fullscr")->trigger();  // already full screen
    EXPECT_EQ(marks(), std::pair(true, false));
    action("Menu_Fullscr_Re")->trigger();
    EXPECT_FALSE(video->isFullScreenVideo());
    EXPECT_EQ(marks(), std::pair(false, true));
    graph->setActive(false);
}

TEST_F(MainWindow, SecondMonitorMissingIsExplainedAndChangesNothing) {
    // The test only makes sense on a single screen; with a second one there would be nothing to
    // explain.
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    auto* graph = window_.findChild<reelvista::playback::GstMediaGraph*>("MsPlayer1");
    action("MMenutoTV")->trigger();  // nothing plays: no box either
    EXPECT_EQ(window_.findChild<QMessageBox*>("NoSecondMonitorBox"), nullptr);
    graph->setActive(true);
    action("MMenutoTV")->trigger();
    // The box is found right after trigger() returns, without a wait, so showing it must not block
    // the command.
    auto* box = window_.findChild<QMessageBox*>("NoSecondMonitorBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Reelvista"));
    EXPECT_TRUE(box->text().contains(u'\n'));
    EXPECT_FALSE(find<reelvista::playback::VideoWindow>("VideoBox")->isFullScreenVideo());
    box->close();
    graph->setActive(false);
}

// Without a key-map file the fixed keys work: Ctrl+L shows the play list and F1 the help,
// also while the video fills the screen.
TEST_F(MainWindow, FixedKeysReachTheWindowFirstAndInFullScreen) {
    find<QTreeView>("TreeView_list")->setFocus();
    // The key goes to the native window and not to one widget, so it takes the route of a real key
    // press while the tree has the focus. The tree must not swallow it.
    QTest::keyClick(window_.windowHandle(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(grid()->isVisible());

    reelvista::test::UrlRecorder recorder;
    auto* graph = window_.findChild<reelvista::playback::GstMediaGraph*>("MsPlayer1");
    graph->setActive(true);
    auto* video = find<reelvista::playback::VideoWindow>("VideoBox");
    emit video->doubleClicked();
    // In full screen the video is a top-level window with a native handle of its own, and keys
    // arrive there instead of at the main window. The assertion also guards the windowHandle()
    // call below.
    ASSERT_TRUE(video->isWindow());
    QTest::keyClick(video->windowHandle(), Qt::Key_F1);
    EXPECT_EQ(recorder.urls().size(), 1u);
    emit video->doubleClicked();
    graph->setActive(false);
}

TEST_F(MainWindow, TallWindowGivesThePlayListFortyPercent) {
    window_.resize(900, 900);
    // The resize and the layout that follows may take several event rounds, so both heights are
    // polled together. A list panel of 800 pixels, for instance, gives a play list of 320.
    ASSERT_TRUE(waitUntil([&] {
        return window_.height() == 900 &&
               grid()->height() == qRound(find("ListPanel")->height() * 0.4);
    }));
    // At the starting width of 790 this panel is 283 wide, so it grows with the window.
    EXPECT_EQ(find("InforPanel")->width(), 320);
}

// A title too long for the label stays on one line and ends in "…"; the whole title is its
// tooltip. The alignment rule of the player still holds.
TEST_F(MainWindow, ATitleStaysOnOneLineEndingInAnEllipsis) {
    auto* player = window_.findChild<Player*>();
    player->setWaits({0, 0});
    auto* title = find<reelvista::app::TitleLabel>("Lab_Name2");
    const QString longTitle = QStringLiteral(
        "一个非常非常长的卡拉OK歌曲名字 A Very Long Karaoke Song Title That Goes On");
    const struct {
        QString title;
        bool elided;
    } cases[] = {{QStringLiteral("tone"), false},
                 {longTitle, true},
                 // Forty characters stand in the middle, forty-one at the left.
                 {QString(40, QChar(u'片')), true},
                 {QString(40, QChar(u'片')) + "X", true}};
    for (const auto& c : cases) {
        pane().ADDtoList(reelvista::test::fixture("tone.mp3"), true);
        // Each round adds one more entry, so the row just added is the next free row less one: 1
        // in the first round, 4 in the last.
        const int row = pane().playList().nextListRow() - 1;
        pane().playList().setTitle(row, c.title);
        pane().GQList_TB2();
        player->StartPlayRow(row, Player::StartPrelude::None);
        // text() keeps the whole title even when it is shortened on screen; shownText() is what
        // the label paints.
        ASSERT_TRUE(waitUntil([&] { return title->text() == c.title; }));
        EXPECT_EQ(title->toolTip(), c.title);
        EXPECT_FALSE(title->wordWrap());
        const QString shown = title->shownText();
        EXPECT_EQ(shown.endsWith(QStringLiteral("…")), c.elided) << shown.toStdString();
        // Together with the line above, this demands that a short title appears unchanged and a
        // long one really is cut.
        EXPECT_EQ(shown == c.title, !c.elided);
        EXPECT_LE(title->fontMetrics().horizontalAdvance(shown), title->contentsRect().width());
        // size() counts UTF-16 units, and this character is one unit, so the third title has 40
        // and the fourth 41. The empty Alignment means that no centring flag is set.
        EXPECT_EQ(title->alignment() & Qt::AlignHCenter,
                  c.title.size() <= 40 ? Qt::AlignHCenter : Qt::Alignment());
    }
    action("MMStop")->trigger();
}

// The row that plays carries a mark of its own; the row the user selected stays selected, so
// the play list's commands act on the user's choice.
TEST_F(MainWindow, ThePlayingRowIsMarkedAndTheUserSelectionStays) {
    auto* player = window_.findChild<Player*>();
    player->setWaits({0, 0});
    for (int i = 0; i < 3; ++i)
        pane().ADDtoList(reelvista::test::fixture("tone.mp3"), true);
    action("Menu_list")->trigger();
    // The choice is row 3 while playing starts at row 1, so that the mark and the selection cannot
    // be confused.
    grid()->selectGridRow(3);
    auto* model = grid()->model();
    // Takes a grid row, which counts from 1, and turns it into the model's row, which counts from
    // 0. The bold font and the icon of the name column are the two parts of the mark.
    auto bold = [&](int gridRow) {
        return model->index(gridRow - 1, 1).data(Qt::FontRole).value<QFont>().bold();
    };
    auto marked = [&](int gridRow) {
        return !model->index(gridRow - 1, 1).data(Qt::DecorationRole).isNull();
    };
    action("MMPlay")->trigger();
    ASSERT_TRUE(waitUntil([&] { return player->state() == Player::State::Playing; }));
    EXPECT_TRUE(bold(1) && marked(1));
    EXPECT_FALSE(bold(2) || marked(2) || bold(3));
    EXPECT_EQ(grid()->selectedGridRow(), 3);

    player->Playend();
    // PlayRow() is one ahead of the row that plays: it reads 3 while row 2 plays. It is needed in
    // the condition, as the first file may still report Playing.
    ASSERT_TRUE(waitUntil(
        [&] { return player->PlayRow() == 3 && player->state() == Player::State::Playing; }));
    EXPECT_TRUE(bold(2) && marked(2));
    EXPECT_FALSE(bold(1) || marked(1));
    EXPECT_EQ(grid()->selectedGridRow(), 3);
    // "移除" takes the row the user chose, not the one that plays.
    action("Menu_Remove")->trigger();
    // With three entries the next free row was 4; one entry less makes it 3.
    EXPECT_EQ(pane().playList().nextListRow(), 3);
    action("MMStop")->trigger();
}

// Tab walks the search box, the tree, the play list and the band's controls, and round again;
// it leaves the play list at once instead of walking its cells.
TEST_F(MainWindow, TabWalksTheTreeThePlayListAndTheControls) {
    // Several rows are needed to show that Tab does not step through them: if it did, epGrid_List
    // would appear more than once in a row.
    for (int i = 0; i < 3; ++i)
        pane().ADDtoList(QStringLiteral("/films/%1.mkv").arg(i), true);
    action("Menu_list")->trigger();
    find("TreeView_list")->setFocus();
    QStringList walked;
    // The name is noted before the key is pressed. Eight controls make one round, so the ninth
    // name is the tree again, and the ninth press lands on the play list.
    for (int press = 0; press < 9; ++press) {
        walked << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                               : QStringLiteral("<none>"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(walked, (QStringList{"TreeView_list", "epGrid_List", "Btn_Lowplay", "Btn_Play",
                                   "Btn_Fastplay", "TrackBar_Volume", "TrackBar_Main",
                                   "Edit_Search", "TreeView_list"}));
    // The last press went on to the play list; Shift+Tab goes back the same way.
    ASSERT_EQ(QApplication::focusWidget(), grid());
    QStringList back;
    // Here the name is noted after the key press, so the list starts with the tree and not with
    // the play list.
    for (int press = 0; press < 2; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        back << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(back, (QStringList{"TreeView_list", "Edit_Search"}));
}

// A click on the position bar away from its handle puts the handle there.
TEST_F(MainWindow, AClickOnThePositionBarJumpsThere) {
    auto* bar = find<QSlider>("TrackBar_Main");
    ASSERT_EQ(bar->value(), 0);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() * 3 / 4, bar->height() / 2));
    // Three quarters of the bar's range of 10000 is 7500. The tolerance is there because the
    // handle has a width of its own, so a pixel does not map exactly to a share of the range.
    EXPECT_NEAR(bar->value(), 7500, 600);
}

// Keeps a file as it was before the test and puts it back after.
class KeptFile {
  public:
    // Reads the whole file into memory at once, so it has to be created before the test touches
    // the file.
    explicit KeptFile(QString path) : path_(std::move(path)) {
        QFile file(path_);
        existed_ = file.open(QIODevice::ReadOnly);
        if (existed_)
            bytes_ = file.readAll();
    }
    // Removes whatever the test left, then writes the old content back. existed_ is kept apart
    // from the bytes so that a file that was empty comes back empty, while one that was not there
    // stays gone.
    ~KeptFile() {
        QFile::remove(path_);
        if (!existed_)
            return;
        QFile file(path_);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes_);
    }

  private:
    QString path_;
    bool existed_ = false;
    QByteArray bytes_;
};

// The open dialog does not hold the window, starts where a file was chosen last, and what it
// gives is added and played.
TEST_F(MainWindow, TheOpenDialogStartsWhereAFileWasChosenLast) {
    const QString settings = reelvista::platform::programPaths().settingsFolder;
    // Must come before the removal in the next line, or there would be nothing left to restore.
    const KeptFile kept(settings + "Reelvista.ini");
    QFile::remove(settings + "Reelvista.ini");
    auto* player = window_.findChild<Player*>();
    player->setWaits({0, 0});

    action("Menu_Openfile")->trigger();  // returns at once: the dialog is window-modal
    auto* dialog = window_.findChild<QFileDialog*>(QStringLiteral("OpenDialog1"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    // Without the settings file no folder is remembered, and the dialog falls back to the home
    // folder.
    EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir::homePath());
    const QString tone = reelvista::test::fixture("tone.mp3");
    QPointer<QFileDialog> first(dialog);
    dialog->selectFile(tone);
    // accept() is protected in QFileDialog, so it is called by name through the meta-object, which
    // does not check access.
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(waitUntil([&] { return player->state() == Player::State::Playing; }));
    EXPECT_EQ(pane().playList().hidden().cell(2, 1), tone);

    // The second dialog has the same object name, so the search below could return the first one
    // if it still existed.
    ASSERT_TRUE(waitUntil([&] { return first.isNull(); })) << "destroyed when it closes";
    action("Menu_Openfile")->trigger();
    dialog = window_.findChild<QFileDialog*>(QStringLiteral("OpenDialog1"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QFileInfo(tone).absolutePath());
    dialog->reject();
    action("MMStop")->trigger();
}

// Qt's own buttons and dialogs speak Chinese like the rest of the window.
TEST_F(MainWindow, QtsOwnTextsAreChinese) {
    ASSERT_TRUE(reelvista::app::installChineseTranslations(*QCoreApplication::instance()))
        << "qt6-translations-l10n is not installed";
    // Both dialogs are created after the translations are installed and are asked for their texts
    // without being shown.
    QMessageBox box(QMessageBox::Warning, "Reelvista", "?", QMessageBox::Ok, &window_);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    QFileDialog dialog(&window_);
    // A native dialog takes its labels from the platform; this option makes Qt build its own,
    // whose labels come from Qt's translations.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_EQ(dialog.labelText(QFileDialog::Reject), QStringLiteral("取消"));
}

// Browsers refuse to start for the system administrator: the help pages then show in the
// program's own window, and F1 still answers.
TEST_F(MainWindow, TheAdministratorGetsTheHelpInTheProgramsOwnWindow) {
    // Replaces the answer given in SetUp(), which is always false, before the help is asked for.
    window_.findChild<reelvista::app::HelpArea*>()->setRunsAsAdministrator([] { return true; });
    reelvista::test::UrlRecorder recorder;
    QTest::keyClick(window_.windowHandle(), Qt::Key_F1);
    EXPECT_TRUE(recorder.urls().empty());
    auto* viewer = window_.findChild<reelvista::dialogs::HelpViewer*>("HelpViewer");
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(viewer->browser()->toPlainText().contains(QStringLiteral("快捷键与遥控器")));
    // Asked again, the same window comes to the front.
    action("MMenu_Help")->trigger();
    // The first request came from F1 and this one from the menu; the count stays at 1 because the
    // viewer is reused.
    EXPECT_EQ(window_.findChildren<reelvista::dialogs::HelpViewer*>().size(), 1);
    viewer->close();
}

// The window's commands are logged on the category the README tells users to switch on.
TEST_F(MainWindow, CommandsAreLoggedOnTheWindowCategory) {
    // Qt takes the message handler as a plain function pointer, so the lambda cannot capture
    // anything and needs a static list. It outlives the test, hence the clear() for repeated runs
    // in one process.
    static QStringList logged;
    logged.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("reelvista.window.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext& context, const QString& message) {
            logged << QString::fromLatin1(context.category) + ": " + message;
        });
    action("Menu_list")->trigger();
    // The former handler and the default rules come back before the check, so a failure here does
    // not leave later tests with this handler.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    // Looks for one whole entry, not a part of one, so both the category name and the exact
    // wording of the message count. The command appears under its handler's name, not the menu
    // item's.
    EXPECT_TRUE(logged.contains("reelvista.window: command \"Menu_listClick\""))
        << logged.join('\n').toStdString();
}

}  // namespace

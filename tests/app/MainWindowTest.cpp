#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

#include "app/Player.h"
#include "app/StatusPanels.h"
#include "app/TForm_Main.h"
#include "playback/GstMediaGraph.h"
#include "playback/VideoWindow.h"
#include "library/PlayListView.h"
#include "library/TDM.h"
#include "platform/CopyDataRecord.h"
#include "tests/support/TestSupport.h"

using reelvista::test::waitUntil;

namespace {

class MainWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(libraryFolder_.isValid());
        window_.libraryFolder = libraryFolder_.path() + "/";
        window_.setCommandLine({QStringLiteral("reelvista")});
        window_.show();
        ASSERT_TRUE(waitUntil([&] { return window_.isVisible(); }));
        QApplication::setActiveWindow(&window_);
    }

    QAction* action(const char* name) { return window_.findChild<QAction*>(name); }

    QTemporaryDir libraryFolder_;
    TDM dm_;
    TForm_Main window_{dm_};
};

TEST_F(MainWindow, EveryRegionIsNamedAndPlaced) {
    EXPECT_EQ(window_.windowTitle(), QStringLiteral("Reelvista和播放器"));
    EXPECT_EQ(window_.width(), 790);
    EXPECT_EQ(window_.minimumSize(), QSize(700, 95));
    for (const char* name :
         {"Btn_Lowplay", "Btn_Play", "Btn_Fastplay", "TrackBar_Volume", "InforPanel", "Lab_Name2",
          "TrackBar_Main", "BasicPanel1", "PlayPanel", "VideoBox", "MainSplitter1", "ListPanel",
          "TreeView_list", "epGrid_List", "StatusBar1"})
        EXPECT_NE(window_.findChild<QWidget*>(name), nullptr) << name;

    for (auto* button : {window_.Btn_Lowplay, window_.Btn_Play, window_.Btn_Fastplay}) {
        EXPECT_EQ(button->size(), QSize(40, 40));
        EXPECT_FALSE(button->icon().isNull());
    }
    EXPECT_EQ(window_.Btn_Play->pos(), QPoint(54, 26));
    EXPECT_EQ(window_.TrackBar_Volume->geometry(), QRect(196, 31, 165, 31));
    EXPECT_EQ(window_.InforPanel->width(), 283);
    EXPECT_EQ(window_.Lab_Name2->text(), QStringLiteral("欢迎"));
    EXPECT_TRUE(window_.Lab_Name2->wordWrap());
    EXPECT_EQ(window_.ListPanel->width(), 210);
    EXPECT_FALSE(window_.epGrid_List->isVisible());
    EXPECT_EQ(window_.epGrid_List->height(), 143);
    EXPECT_EQ(window_.StatusBar1->height(), 22);
}

TEST_F(MainWindow, TrackBarsHaveTheirRanges) {
    EXPECT_EQ(window_.TrackBar_Volume->maximum(), 65535);
    EXPECT_EQ(window_.TrackBar_Volume->value(), 32750);
    EXPECT_EQ(window_.TrackBar_Volume->singleStep(), 1000);
    EXPECT_EQ(window_.TrackBar_Volume->toolTip(), QStringLiteral("音量"));
    EXPECT_EQ(window_.TrackBar_Main->maximum(), 10000);
}

TEST_F(MainWindow, StatusPanelsStartWithTheirTexts) {
    EXPECT_EQ(window_.statusPanels->text(0), QStringLiteral("Load..."));
    EXPECT_EQ(window_.statusPanels->text(3), QStringLiteral("0:00:00"));
    EXPECT_EQ(window_.statusPanels->width(0), 70);
    EXPECT_EQ(window_.statusPanels->width(1), 790 - 70 - 100 - 70);
    EXPECT_EQ(window_.statusPanels->width(3), 100);
}

TEST_F(MainWindow, ShownStateIsReset) {
    EXPECT_EQ(window_.DBFileName, QStringLiteral("MovieDataBaseEN.db"));
    EXPECT_TRUE(window_.player().Stopped);
    EXPECT_FALSE(window_.libraryBusy);
    EXPECT_EQ(window_.player().PlayRow, 1);
    EXPECT_TRUE(window_.ProgramFolder.endsWith(u'/'));
    EXPECT_EQ(window_.epGrid_List->columnWidth(0), 30);
    EXPECT_EQ(window_.epGrid_List->columnWidth(1), 120);
    EXPECT_EQ(window_.epGrid_List->columnWidth(2), 400);
}

TEST_F(MainWindow, MenusCarryTheirCaptions) {
    QStringList titles;
    for (QAction* menu : window_.MainMenu1->actions())
        titles << menu->text();
    EXPECT_EQ(titles, (QStringList{"文件(&F)", "播放(&P)", "帮助(&H)"}));
    EXPECT_EQ(action("MMExit1")->text(), QStringLiteral("退出(&Q)"));
    EXPECT_EQ(action("Menu_list")->text(), QStringLiteral("播放列表(&L)"));
    EXPECT_EQ(action("MMenutoTV")->text(), QStringLiteral("视频显示到大屏幕电视(&T)      "));
    EXPECT_TRUE(action("Menu_Fullscr_Re")->isChecked());
    EXPECT_FALSE(action("Menu_Fullscr")->isChecked());
    // Items of features that are not there yet stay disabled.
    for (const char* name : {"Menu_OpenDVD", "MMDesktop", "MMenu_About"})
        EXPECT_FALSE(action(name)->isEnabled()) << name;

    for (const char* name : {"Menu_Moviedatabase", "Menu_MovieDB", "Menu_SongManager"})
        EXPECT_TRUE(action(name)->isEnabled()) << name;
    EXPECT_EQ(action("Menu_Moviedatabase")->text(), QStringLiteral("建立电影数据库(&M)    "));
    EXPECT_EQ(action("Menu_MovieDB")->text(), QStringLiteral("建立电影数据库  "));
    EXPECT_EQ(action("Menu_SongManager")->text(), QStringLiteral("建立电影数据库"));

    QStringList popup;
    for (QAction* item : window_.PopupMenu_eplist->actions())
        if (!item->isSeparator())
            popup << item->text();
    EXPECT_EQ(popup, (QStringList{"移除", "全部清除", "向上", "下移", "立即播放"}));
}

TEST_F(MainWindow, PlayListMenuShowsAndHidesTheGridAndMovesFocus) {
    window_.Menu_listClick();
    EXPECT_TRUE(window_.epGrid_List->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), window_.epGrid_List);
    window_.Menu_listClick();
    EXPECT_FALSE(window_.epGrid_List->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), window_.TreeView_list);
}

TEST_F(MainWindow, AddedRowsAppearInTheGridWithTheLastSelected) {
    window_.ADDtoList(QStringLiteral("/films/a.mkv\r\n/films/b.mkv\r\n"), false);
    auto* model = window_.epGrid_List->model();
    EXPECT_EQ(model->rowCount(), 5);  // six grid rows less the header
    EXPECT_EQ(model->index(1, 1).data().toString(), QStringLiteral("b"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("路径"));
    EXPECT_EQ(window_.epGrid_List->selectedGridRow(), 2);

    window_.epGrid_List->selectGridRow(1);
    action("Menu_Remove")->trigger();
    EXPECT_EQ(model->index(0, 2).data().toString(), QStringLiteral("/films/b.mkv"));
    EXPECT_EQ(window_.playList().nextListRow(), 2);
}

TEST_F(MainWindow, BlankHandOverIsIgnored) {
    window_.handleCopyData(reelvista::platform::makeCopyDataRecord(QStringLiteral("   ")));
    EXPECT_EQ(window_.playList().nextListRow(), 1);
    window_.handleCopyData(reelvista::platform::makeCopyDataRecord(QStringLiteral(" /f/c.mkv ")));
    EXPECT_EQ(window_.playList().hidden().cell(2, 1), QStringLiteral("/f/c.mkv"));
}

TEST_F(MainWindow, CloseIsRefusedWhileTheLibraryIsBusy) {
    window_.libraryBusy = true;
    EXPECT_FALSE(window_.close());
    EXPECT_TRUE(window_.isVisible());
    window_.libraryBusy = false;
    EXPECT_TRUE(window_.close());
}

TEST_F(MainWindow, VideoWindowShowsOnlyWhileAGraphIsActive) {
    auto* idle = window_.findChild<QWidget*>("VideoIdle");
    ASSERT_NE(idle, nullptr);
    EXPECT_FALSE(window_.VideoBox->isVisible());
    EXPECT_TRUE(idle->isVisible());
    window_.MsPlayer1->setActive(true);
    EXPECT_TRUE(window_.VideoBox->isVisible());
    EXPECT_FALSE(idle->isVisible());
    window_.MsPlayer1->setActive(false);
    EXPECT_FALSE(window_.VideoBox->isVisible());
    EXPECT_TRUE(idle->isVisible());
}

TEST_F(MainWindow, TallWindowGivesThePlayListFortyPercent) {
    window_.resize(900, 900);
    ASSERT_TRUE(waitUntil([&] { return window_.height() == 900; }));
    QApplication::processEvents();
    window_.FormResize();
    EXPECT_EQ(window_.epGrid_List->height(), qRound(window_.ListPanel->height() * 0.4));
    EXPECT_EQ(window_.InforPanel->width(), 320);
}

}  // namespace

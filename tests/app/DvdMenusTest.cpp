// The DVD items of the play menu and the video pop-up menu, on a fake graph.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include "app/Commands.h"
#include "app/DvdMenus.h"
#include "app/Player.h"
#include "library/PlayList.h"
#include "tests/app/FakeMediaGraph.h"
#include "tests/app/FakePlayerView.h"
#include "tests/support/TestSupport.h"

using reelvista::app::Commands;
using reelvista::app::DvdMenus;
using reelvista::app::Player;
using reelvista::library::PlayList;
using reelvista::playback::DvdStreamInfo;
using reelvista::test::FakeMediaGraph;
using reelvista::test::FakePlayerView;
using reelvista::test::waitUntil;

namespace {

// Joins a real player, play list and command table to a fake graph, so a menu item's effect can be
// read from graph_.dvd and the disc's state set there beforehand.
class DvdMenusTest : public ::testing::Test {
  public:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        // Both of the player's waits are zero, so a start needs only a few turns of the event
        // loop.
        player_.setWaits({0, 0});
        menus_.addPlayMenuItems(&play_);
        menus_.addPopupItems(&popup_);
        // Positions in these lists count from 0 while the menu items count from 1: the French
        // audio stream is index 1 and item 2.
        graph_.dvd.audio = {{"en", 0, 48000, 6}, {"fr", 0, 48000, 2}};
        graph_.dvd.subtitles = {{"en", 0, 0, 0}, {"fr", 0, 0, 0}, {"de", 0, 0, 0}};
        graph_.dvd.lengthMs = 12'000;
    }

    // An empty IFO file is enough, since the fake graph judges a DVD by its path and reads
    // nothing. The entry just added is the last row, hence nextListRow() - 1. A test may call this
    // again to start another DVD.
    void playDvd() {
        QDir(folder_.path()).mkpath("VIDEO_TS");
        QFile ifo(folder_.filePath("VIDEO_TS/VIDEO_TS.IFO"));
        ASSERT_TRUE(ifo.open(QIODevice::WriteOnly));
        list_.ADDtoList(ifo.fileName(), true);
        player_.StartPlayRow(list_.nextListRow() - 1, Player::StartPrelude::None);
        // The fake reports the render from the event loop, so Playing cannot be reached before
        // StartPlayRow() returns.
        ASSERT_TRUE(waitUntil([&] { return player_.state() == Player::State::Playing; }));
    }

    // A function with a result cannot use ASSERT_, so a missing item is reported by name and null
    // is returned.
    QAction* item(QMenu& menu, const QString& name) {
        auto* action = menu.findChild<QAction*>(name);
        EXPECT_NE(action, nullptr) << name.toStdString();
        return action;
    }
    QAction* popupAudio(int n) { return item(popup_, QStringLiteral("Menu_Audio_Track%1").arg(n)); }
    QAction* mainAudio(int n) { return item(play_, QStringLiteral("MMenu_Audio_Track%1").arg(n)); }
    QAction* popupSubtitle(int n) {
        return item(popup_, QStringLiteral("Menu_Subtitle_Track%1").arg(n));
    }
    QAction* mainSubtitle(int n) {
        return item(play_, QStringLiteral("MMenu_Subtitle_Track%1").arg(n));
    }
    // Takes one of the four getters above, so one loop serves both menus and both kinds of stream.
    // The result holds item numbers, counted from 1.
    QList<int> visible(QAction* (DvdMenusTest::*get)(int), int count) {
        QList<int> shown;
        for (int n = 1; n <= count; ++n)
            if ((this->*get)(n)->isVisible())
                shown << n;
        return shown;
    }
    // Looks at the mark alone, so a hidden item that is still checked is found too.
    QList<int> checked(QAction* (DvdMenusTest::*get)(int), int count) {
        QList<int> marked;
        for (int n = 1; n <= count; ++n)
            if ((this->*get)(n)->isChecked())
                marked << n;
        return marked;
    }

    QTemporaryDir folder_;
    QList<reelvista::platform::OpticalDrive> drives_;
    FakeMediaGraph graph_;
    PlayList list_;
    FakePlayerView view_;
    Player player_{graph_, list_, view_};
    Commands commands_;
    QWidget window_;
    // Built after the player, graph, list and commands it is given, and so destroyed before them.
    // The drives are read through a callback at each call, so a test can change drives_ later.
    DvdMenus menus_{
        {&window_, commands_, player_, graph_,
         DvdMenus::ListAccess{
             list_, [this](const QString& text, bool onePath) { list_.ADDtoList(text, onePath); },
             [this] { list_.GQList_TB2(); }},
         nullptr, [this] { return drives_; }}};
    QMenu play_;
    QMenu popup_;
};

// The ten named items, five in each menu, and the four stream submenus make fourteen states.
TEST_F(DvdMenusTest, TheFourteenItemsFollowDvdMode) {
    const QStringList names = {"Menu_DVDRoot",      "Menu_Next_Chapter", "Menu_Previous_Chapter",
                               "Menu_Fast_Forward", "Menu_Rewind",       "MMDVD_ROOT",
                               "MMDVD_next",        "MMDVD_Previous",    "MMDVD_Fast",
                               "MMDVD_Rewind"};
    auto states = [&] {
        QList<bool> enabled;
        // The play menu is searched first and the pop-up menu second, which works because no name
        // occurs in both.
        for (const QString& name : names)
            enabled << (play_.findChild<QAction*>(name) ? item(play_, name)->isEnabled()
                                                        : item(popup_, name)->isEnabled());
        for (const char* menu : {"Menu_DVDAudio", "Menu_Subtitle"})
            enabled << popup_.findChild<QMenu*>(menu)->menuAction()->isEnabled();
        for (const char* menu : {"MMDVD_Audio", "MMDVD_Subtitle"})
            enabled << play_.findChild<QMenu*>(menu)->menuAction()->isEnabled();
        return enabled;
    };
    EXPECT_EQ(states(), QList<bool>(14, false));
    ASSERT_NO_FATAL_FAILURE(playDvd());
    EXPECT_EQ(states(), QList<bool>(14, true));
    // Switches the items off while the DVD still plays, so they follow this call and not the
    // player's state.
    menus_.PopupMenu_DVDPopup(false);
    EXPECT_EQ(states(), QList<bool>(14, false));
}

TEST_F(DvdMenusTest, NavigationItemsReachTheDisc) {
    ASSERT_NO_FATAL_FAILURE(playDvd());
    for (const char* name : {"Menu_DVDRoot", "Menu_Next_Chapter", "Menu_Previous_Chapter",
                             "Menu_Fast_Forward", "Menu_Rewind"})
        item(popup_, name)->trigger();
    item(play_, "MMDVD_next")->trigger();
    // The whole list is compared, so this also shows that starting the DVD sent it no command. The
    // second "next" comes from the play menu.
    EXPECT_EQ(graph_.dvd.commands,
              (QStringList{"root", "next", "previous", "forward", "backward", "next"}));
}

TEST_F(DvdMenusTest, AChapterStartListsTheStreamsAndMarksTheCurrentOnes) {
    ASSERT_NO_FATAL_FAILURE(playDvd());
    // Index 1 must mark audio item 2, and subtitle index 2 must mark item 3.
    graph_.dvd.audioChoice = 1;
    graph_.dvd.subtitleChoice = 2;
    graph_.dvd.subtitlesShown = true;
    graph_.chapterStart(1);
    EXPECT_EQ(visible(&DvdMenusTest::popupAudio, 8), (QList<int>{1, 2}));
    // The stream {"en", 0, 48000, 6} becomes the language name, the format, the sample rate and
    // the channel count.
    EXPECT_EQ(popupAudio(1)->text(), QStringLiteral("English, AC3 48000Hz 6 Channels"));
    EXPECT_EQ(popupAudio(2)->text(), QStringLiteral("French, AC3 48000Hz 2 Channels"));
    EXPECT_EQ(checked(&DvdMenusTest::popupAudio, 8), QList<int>{2});
    EXPECT_EQ(visible(&DvdMenusTest::popupSubtitle, 20), (QList<int>{1, 2, 3}));
    EXPECT_EQ(popupSubtitle(3)->text(), QStringLiteral("German"));
    EXPECT_EQ(checked(&DvdMenusTest::popupSubtitle, 20), QList<int>{3});
    // Item 32 turns subtitles off and stands apart from the numbered stream items, so it is
    // unmarked while a stream is shown.
    EXPECT_FALSE(item(popup_, "Menu_Subtitle_Track32")->isChecked());
    // The disc's length of 12,000 ms is given in whole seconds.
    EXPECT_EQ(player_.DvdTitleSeconds(), 12u);
    // The play menu follows when it opens.
    EXPECT_TRUE(visible(&DvdMenusTest::mainAudio, 8).isEmpty());
    menus_.Play1BeforeDropDown();
    EXPECT_EQ(visible(&DvdMenusTest::mainAudio, 8), (QList<int>{1, 2}));
    EXPECT_EQ(mainAudio(1)->text(), popupAudio(1)->text());
    EXPECT_EQ(checked(&DvdMenusTest::mainSubtitle, 20), QList<int>{3});
}

TEST_F(DvdMenusTest, OnlyTheFirstTwentySubtitlesAreOffered) {
    ASSERT_NO_FATAL_FAILURE(playDvd());
    // Five streams more than there are items to show them: the surplus is dropped and all twenty
    // items are used.
    graph_.dvd.subtitles = QList<DvdStreamInfo>(25, DvdStreamInfo{"en", 0, 0, 0});
    graph_.chapterStart(1);
    EXPECT_EQ(visible(&DvdMenusTest::popupSubtitle, 20).size(), 20);
}

TEST_F(DvdMenusTest, SubtitlesOffAtAChapterStartMarksSubtitleOff) {
    ASSERT_NO_FATAL_FAILURE(playDvd());
    // The disc still names subtitle 0 as current, which would mark item 1; being switched off
    // takes precedence.
    graph_.dvd.subtitlesShown = false;
    graph_.chapterStart(1);
    EXPECT_TRUE(checked(&DvdMenusTest::popupSubtitle, 20).isEmpty());
    EXPECT_TRUE(item(popup_, "Menu_Subtitle_Track32")->isChecked());
}

TEST_F(DvdMenusTest, ChoosingASubtitleMarksItInBothMenus) {
    ASSERT_NO_FATAL_FAILURE(playDvd());
    graph_.chapterStart(1);
    menus_.Play1BeforeDropDown();
    // Item 3 asks for index 2. Subtitles were off before, so the choice also turns them on, and
    // both menus are marked without another Play1BeforeDropDown().
    mainSubtitle(3)->trigger();
    EXPECT_EQ(graph_.dvd.commands.last(), QStringLiteral("subtitle 2"));
    EXPECT_TRUE(graph_.dvd.subtitlesOn());
    EXPECT_EQ(checked(&DvdMenusTest::popupSubtitle, 20), QList<int>{3});
    EXPECT_EQ(checked(&DvdMenusTest::mainSubtitle, 20), QList<int>{3});
    EXPECT_FALSE(item(popup_, "Menu_Subtitle_Track32")->isChecked());
    EXPECT_FALSE(item(play_, "MMenu_Subtitle_Track32")->isChecked());
}

TEST_F(DvdMenusTest, SubtitleOffFromThePlayMenuMarksThePopUpAtOnceAndThePlayMenuLater) {
    ASSERT_NO_FATAL_FAILURE(playDvd());
    graph_.dvd.subtitlesShown = true;
    graph_.chapterStart(1);
    menus_.Play1BeforeDropDown();
    // trigger() toggles a checkable action, so the item is first put into a known unchecked state.
    item(play_, "MMenu_Subtitle_Track32")->setChecked(false);
    item(play_, "MMenu_Subtitle_Track32")->trigger();
    EXPECT_EQ(graph_.dvd.commands.last(), QStringLiteral("subtitles off"));
    EXPECT_TRUE(item(popup_, "Menu_Subtitle_Track32")->isChecked());
    EXPECT_TRUE(checked(&DvdMenusTest::popupSubtitle, 20).isEmpty());
    // The play menu's own mark is checked only after it is refreshed, as happens when it opens.
    menus_.Play1BeforeDropDown();
    EXPECT_TRUE(item(play_, "MMenu_Subtitle_Track32")->isChecked());
}

TEST_F(DvdMenusTest, ChoosingAnAudioStreamMovesTheMarkInBothMenus) {
    ASSERT_NO_FATAL_FAILURE(playDvd());
    graph_.chapterStart(1);
    // The disc starts at audio index 0, so the mark really has to move. The play menu is not
    // refreshed first, so its mark must move with the choice itself.
    popupAudio(2)->trigger();
    EXPECT_EQ(graph_.dvd.commands.last(), QStringLiteral("audio 1"));
    EXPECT_EQ(checked(&DvdMenusTest::popupAudio, 8), QList<int>{2});
    EXPECT_EQ(checked(&DvdMenusTest::mainAudio, 8), QList<int>{2});
}

// Nothing was rendered, so the graph has no DVD to hand out and no command is recorded. The mark
// for subtitles off belongs to the menu and moves all the same.
TEST_F(DvdMenusTest, ChoicesWithoutADvdDoNothingButSubtitleOffStillMoves) {
    popupAudio(2)->trigger();
    popupSubtitle(1)->trigger();
    item(popup_, "Menu_Subtitle_Track32")->trigger();
    EXPECT_TRUE(graph_.dvd.commands.isEmpty());
    EXPECT_TRUE(item(popup_, "Menu_Subtitle_Track32")->isChecked());
}

TEST_F(DvdMenusTest, ANewDvdHidesTheStreamItemsUntilItsFirstChapter) {
    ASSERT_NO_FATAL_FAILURE(playDvd());
    graph_.chapterStart(1);
    ASSERT_FALSE(visible(&DvdMenusTest::popupAudio, 8).isEmpty());
    // The fake disc keeps its streams through the second start, so the items are hidden by the
    // start itself and not because the lists are empty.
    ASSERT_NO_FATAL_FAILURE(playDvd());
    EXPECT_TRUE(visible(&DvdMenusTest::popupAudio, 8).isEmpty());
    EXPECT_TRUE(visible(&DvdMenusTest::popupSubtitle, 20).isEmpty());
}

// The disc menu lists the drives each time it opens; without a drive it says so in one
// disabled item instead of opening empty.
TEST_F(DvdMenusTest, TheDiscMenuListsTheDrivesOrSaysThereIsNone) {
    QMenu file;
    menus_.addOpenItems(&file);
    auto* disc = file.findChild<QMenu*>(QStringLiteral("MMenuOpenDisc"));
    ASSERT_NE(disc, nullptr);
    // Collects the visible items only; the " (disabled)" ending is added here and is no part of
    // the menu's text.
    auto shown = [&] {
        QStringList texts;
        for (QAction* action : disc->actions())
            if (action->isVisible())
                texts << action->text() + (action->isEnabled() ? "" : " (disabled)");
        return texts;
    };
    // The signal is raised by hand, so the menu is refilled without being put on the screen.
    emit disc->aboutToShow();
    EXPECT_EQ(shown(), QStringList{"(没有光驱) (disabled)"});

    // A drive without a label shows just its name after an empty label, " (sr0)"; the other reads
    // "MOVIE (sr1)". The item saying there is no drive must be gone.
    drives_ = {{"sr0", {}, {}}, {"sr1", folder_.path(), "MOVIE"}};
    emit disc->aboutToShow();
    EXPECT_EQ(shown(), (QStringList{" (sr0)", "MOVIE (sr1)"}));

    drives_.clear();  // a drive unplugged
    emit disc->aboutToShow();
    EXPECT_EQ(shown(), QStringList{"(没有光驱) (disabled)"});
}

}  // namespace

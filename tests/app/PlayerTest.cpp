// The player's switching and controls on a fake graph, with real timers.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <ostream>

#include "app/Player.h"
#include "library/PlayList.h"
#include "tests/app/FakeMediaGraph.h"
#include "tests/app/FakePlayerView.h"
#include "tests/support/TestSupport.h"

using reelvista::app::Player;
using reelvista::library::PlayList;
using reelvista::playback::GraphState;
using reelvista::test::FakeMediaGraph;
using reelvista::test::FakePlayerView;
using Kind = reelvista::app::PlayerPhase::Kind;
using reelvista::test::processEventsFor;
using reelvista::test::waitUntil;
using namespace std::chrono_literals;

namespace {

// Runs the player on real files in a temporary folder, while the graph and the view are fakes that
// record what they are asked to do. The tests end items by hand with graph_.complete() and read
// the result from the recorded lists.
class PlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        // With the first two waits at zero a switch needs only a few turns of the event loop.
        // Tests about what happens in the middle of a switch set longer ones.
        player_.setWaits({0, 0});
        view_.watch(player_);
    }

    // One byte is enough, as the fake graph never decodes the file and the player only has to find
    // it. A name with a folder in it needs that folder made beforehand, or the open fails.
    QString makeFile(const QString& name) {
        const QString path = folder_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        return path;
    }

    void addRows(const QStringList& names) {
        for (const QString& name : names)
            list_.ADDtoList(makeFile(name), true);
    }

    // Waits until the player has started the given number of items (or given up on them).
    bool waitForItems(int count) {
        // The count is a running total since the test began, not since the last call. A broken
        // file counts through graph_.rendered and a missing one through view_.missingFiles, so
        // each row adds one whichever way it goes.
        return waitUntil(
            [&] { return graph_.rendered.size() + view_.missingFiles.size() >= count; });
    }

    // The order of these members matters: player_ is built from graph_, list_ and view_, so they
    // must come before it, and it is destroyed before them.
    QTemporaryDir folder_;
    FakeMediaGraph graph_;
    PlayList list_;
    FakePlayerView view_;
    Player player_{graph_, list_, view_};
};

TEST_F(PlayerTest, ThreeRowsPlayInOrderThenStop) {
    addRows({"one.mkv", "two.mkv", "three.mkv"});
    player_.Btn_PlayClick();
    for (int item = 1; item <= 3; ++item) {
        ASSERT_TRUE(waitForItems(item));
        // The graph notes the render before the view need have heard of the start, so the phase
        // gets a wait of its own.
        ASSERT_TRUE(waitUntil([&] { return view_.lastKind() == Kind::ItemStarted; }));
        EXPECT_EQ(graph_.state(), GraphState::Playing);
        // PlayRow already points past the item that plays: during row 1 it is 2, while the view is
        // told the current row, 1.
        EXPECT_EQ(player_.PlayRow(), item + 1);
        EXPECT_EQ(view_.last.row, item);
        EXPECT_EQ(view_.last.path, list_.hidden().cell(PlayList::PathColumn, item));
        EXPECT_EQ(view_.title, list_.hidden().cell(PlayList::TitleColumn, item));
        // The end of an item is announced inside complete() itself, so it is checked without a
        // wait. The next start or the end of the list comes later, through the event loop.
        graph_.complete();
        EXPECT_EQ(view_.lastKind(), Kind::ItemEnded);
    }
    ASSERT_TRUE(waitUntil([&] { return view_.lastKind() == Kind::ListEnded; }));
    EXPECT_EQ(view_.phases,
              (QList<Kind>{Kind::ItemStarted, Kind::ItemEnded, Kind::ItemStarted, Kind::ItemEnded,
                           Kind::ItemStarted, Kind::ItemEnded, Kind::ListEnded}));
    EXPECT_TRUE(player_.Stopped());
    // One past the last row, which is how a list that has been played through is left.
    EXPECT_EQ(player_.PlayRow(), 4);
    EXPECT_EQ(graph_.rendered.size(), 3);
    EXPECT_FALSE(player_.watchdogActive());
}

TEST_F(PlayerTest, StartingAtRowTwoPlaysOnlyTheRest) {
    addRows({"one.mkv", "two.mkv", "three.mkv"});
    // Row 1 must not be caught up on later: the exact list of renders below would show it.
    player_.StartPlayRow(2, Player::StartPrelude::Wait);
    ASSERT_TRUE(waitForItems(1));
    graph_.complete();
    ASSERT_TRUE(waitForItems(2));
    graph_.complete();
    ASSERT_TRUE(waitUntil([&] { return player_.Stopped(); }));
    EXPECT_EQ(graph_.rendered,
              (QStringList{folder_.filePath("two.mkv"), folder_.filePath("three.mkv")}));
}

TEST_F(PlayerTest, MissingFileIsReportedOnceThenTheNextRowPlays) {
    list_.ADDtoList(makeFile("one.mkv"), true);
    list_.ADDtoList(folder_.filePath("gone.mkv"), true);
    list_.ADDtoList(makeFile("three.mkv"), true);
    player_.StartPlayRow(2, Player::StartPrelude::None);
    ASSERT_TRUE(waitUntil([&] { return graph_.rendered.size() == 1; }));
    EXPECT_EQ(view_.missingFiles, QStringList{folder_.filePath("gone.mkv")});
    EXPECT_TRUE(view_.announced(Kind::ItemMissing));
    EXPECT_TRUE(view_.announced(Kind::ItemBroken));
    // One missing file gives two announcements for the same row, first missing and then broken.
    // Code that reacts to ItemBroken therefore sees missing files as well.
    EXPECT_EQ(view_.itemRows.mid(0, 2), (QList<int>{2, 2}));
    EXPECT_EQ(graph_.rendered, QStringList{folder_.filePath("three.mkv")});
}

TEST_F(PlayerTest, BrokenFileBeepsAndMovesOn) {
    addRows({"bad.mkv", "good.mkv"});
    // The fake graph knows its broken files by full path, so the name alone would not match.
    graph_.brokenFiles << folder_.filePath("bad.mkv");
    player_.Btn_PlayClick();
    // The refused file is noted in rendered too, hence 2 for one bad and one good file.
    ASSERT_TRUE(waitUntil([&] { return graph_.rendered.size() == 2; }));
    EXPECT_EQ(view_.beeps, 1);
    EXPECT_TRUE(view_.announced(Kind::ItemBroken));
    ASSERT_TRUE(waitUntil([&] { return view_.lastKind() == Kind::ItemStarted; }));
    EXPECT_EQ(view_.title, QStringLiteral("good"));
}

TEST_F(PlayerTest, FileRelativeToProgramFolderIsFound) {
    // The folder is passed with its closing slash. The row keeps the bare name, and only the path
    // given to the graph is made complete.
    player_.setProgramFolder(folder_.path() + "/");
    makeFile("intro.mkv");
    list_.ADDtoList(QStringLiteral("intro.mkv"), true);
    player_.Btn_PlayClick();
    ASSERT_TRUE(waitForItems(1));
    EXPECT_EQ(graph_.rendered, QStringList{folder_.filePath("intro.mkv")});
}

TEST_F(PlayerTest, StreamErrorWhilePlayingMovesOnWithTheWatchdog) {
    addRows({"one.mkv", "two.mkv"});
    player_.Btn_PlayClick();
    ASSERT_TRUE(waitForItems(1));
    // The last two waits are cut only after the item has started, so that the move to the next row
    // comes soon after the error. The graph never completes the first item here, so nothing but
    // the error can bring the second.
    player_.setWaits({0, 0, 100, 100});
    graph_.streamError();
    ASSERT_TRUE(waitForItems(2));
}

TEST_F(PlayerTest, StreamErrorWhileStoppedIsIgnored) {
    // A companion clip plays outside the list: the graph is Playing while the player still counts
    // as Stopped. That is why an error in it must not start the next row.
    player_.playCompanionClip(makeFile("intro.avi"), false);
    ASSERT_TRUE(waitUntil([&] { return graph_.state() == GraphState::Playing; }));
    player_.setWaits({0, 0, 100, 100});
    graph_.streamError();
    processEventsFor(300ms);  // no watchdog runs, and the error starts nothing
    EXPECT_TRUE(player_.Stopped());
    EXPECT_EQ(graph_.rendered.size(), 1);
    graph_.complete();
    // A clip ends with Stopped and not with ItemEnded, since no row of the list has ended.
    EXPECT_EQ(view_.lastKind(), Kind::Stopped);
    EXPECT_EQ(graph_.state(), GraphState::Stopped);
}

TEST_F(PlayerTest, PauseStopsTheWatchdogSoTheItemWaits) {
    addRows({"one.mkv", "two.mkv"});
    player_.Btn_PlayClick();
    ASSERT_TRUE(waitForItems(1));
    player_.Btn_PlayClick();
    EXPECT_EQ(view_.lastKind(), Kind::Paused);
    EXPECT_EQ(graph_.state(), GraphState::Paused);
    // A watchdog left running could take the standing position of a paused item for a stall and
    // move on. It starts again with the resume below.
    EXPECT_FALSE(player_.watchdogActive());
    player_.Btn_PlayClick();
    EXPECT_EQ(view_.lastKind(), Kind::Playing);
    EXPECT_TRUE(player_.watchdogActive());
}

TEST_F(PlayerTest, FastThenPlayReturnsToNormalWithoutPausing) {
    addRows({"one.mkv"});
    player_.Btn_PlayClick();
    ASSERT_TRUE(waitForItems(1));
    player_.Btn_FastplayClick();
    EXPECT_EQ(graph_.rate(), 2.0);
    // A second press keeps the rate at 2.0; the speed does not double again to 4.0.
    player_.Btn_FastplayClick();
    EXPECT_EQ(graph_.rate(), 2.0);
    // The number of pauses is compared as well as the state, because a pause followed at once by a
    // resume would also end in Playing.
    const int pauses = graph_.pauses;
    player_.Btn_PlayClick();
    EXPECT_EQ(graph_.rate(), 1.0);
    EXPECT_EQ(graph_.pauses, pauses);
    EXPECT_EQ(graph_.state(), GraphState::Playing);
    player_.Btn_LowplayClick();
    EXPECT_EQ(graph_.rate(), 0.5);
}

TEST_F(PlayerTest, StopThenPlayRunsTheSameItemAgain) {
    addRows({"one.mkv", "two.mkv"});
    player_.Btn_PlayClick();
    ASSERT_TRUE(waitForItems(1));
    player_.MMStopClick();
    EXPECT_EQ(view_.lastKind(), Kind::Stopped);
    EXPECT_EQ(graph_.state(), GraphState::Stopped);
    // Stopping does not set PlayRow back. It still names row 2, yet play must resume row 1, so the
    // player cannot choose the item from PlayRow alone here.
    EXPECT_EQ(player_.PlayRow(), 2);
    player_.Btn_PlayClick();
    EXPECT_EQ(graph_.state(), GraphState::Playing);
    // Time for a switch that might have been started by mistake; one render in all means the
    // loaded item was simply run again.
    processEventsFor(150ms);
    EXPECT_EQ(graph_.rendered.size(), 1);
}

TEST_F(PlayerTest, PlayWithEmptyListOrInactiveControlsDoNothing) {
    player_.Btn_PlayClick();
    player_.Btn_FastplayClick();
    player_.MMStopClick();
    processEventsFor(150ms);
    EXPECT_TRUE(graph_.rendered.isEmpty());
    EXPECT_TRUE(player_.Stopped());
}

TEST_F(PlayerTest, PlayWhileTheIntroPlaysPausesItAndStartsTheList) {
    addRows({"one.mkv"});
    // The clip is itself a render, so the list's first item is the second entry of rendered.
    player_.playCompanionClip(makeFile("Logoend.avi"), false);
    player_.Btn_PlayClick();
    // The player leaves the stopped state in the click itself, before the row has been rendered.
    EXPECT_FALSE(player_.Stopped());
    ASSERT_TRUE(waitUntil([&] { return graph_.rendered.size() == 2; }));
    EXPECT_EQ(graph_.rendered.last(), folder_.filePath("one.mkv"));
}

TEST_F(PlayerTest, BlankLineOfAnOpenedListMakesNoRowAndTheListPlaysThrough) {
    // The blank line once took a visible row that the compacted copy lacked, so the player
    // met a row without a path after the last file.
    list_.ADDtoList(makeFile("one.mkv") + "\r\n\r\n" + makeFile("two.mkv") + "\r\n", false);
    // Rows count from 1, so two files leave 3 as the next free row; a row made for the blank line
    // would give 4.
    ASSERT_EQ(list_.nextListRow(), 3);
    player_.Btn_PlayClick();
    ASSERT_TRUE(waitForItems(1));
    graph_.complete();
    ASSERT_TRUE(waitForItems(2));
    EXPECT_TRUE(graph_.rendered.last().endsWith("two.mkv"));
    graph_.complete();
    ASSERT_TRUE(waitUntil([&] { return view_.lastKind() == Kind::ListEnded; }));
    EXPECT_EQ(graph_.rendered.size(), 2);
}

TEST_F(PlayerTest, EachItemAnnouncesItsTitleAsTheListHoldsIt) {
    // Forty wide characters, to show that a long title reaches the view whole.
    const QString forty(40, QChar(u'片'));
    list_.ADDtoList(makeFile(forty + ".mkv"), true);
    list_.ADDtoList(makeFile("two.mkv"), true);
    // The title now differs from the file name, so the second wait can pass only if the player
    // takes the title from the list and does not derive it from the path.
    list_.setTitle(2, QStringLiteral("第二首"));
    list_.GQList_TB2();
    player_.Btn_PlayClick();
    ASSERT_TRUE(waitForItems(1));
    ASSERT_TRUE(waitUntil([&] { return view_.title == forty; }));
    graph_.complete();
    ASSERT_TRUE(waitUntil([&] { return view_.title == QStringLiteral("第二首"); }));
}

TEST_F(PlayerTest, ListEndingInFullScreenReturnsToTheWindow) {
    addRows({"one.mkv"});
    player_.Btn_PlayClick();
    ASSERT_TRUE(waitForItems(1));
    // Full screen is set once the item plays, so only the end of the list can be what clears it.
    view_.fullScreen = true;
    graph_.complete();
    ASSERT_TRUE(waitUntil([&] { return player_.Stopped(); }));
    EXPECT_FALSE(view_.fullScreen);
}

TEST_F(PlayerTest, WatchdogIntervalShortensAfterARowAboveOne) {
    addRows({"one.mkv", "two.mkv"});
    player_.Btn_PlayClick();
    ASSERT_TRUE(waitForItems(1));
    // The interval depends on the row that was started: 4000 ms for row 1, and 2000 ms once row 2
    // plays.
    EXPECT_EQ(player_.watchdogInterval(), 4000);
    graph_.complete();
    ASSERT_TRUE(waitForItems(2));
    EXPECT_EQ(player_.watchdogInterval(), 2000);
}

TEST_F(PlayerTest, VolumeIsLinearAndClamped) {
    player_.SetWaveVolume(32750);
    // Full volume is 65535, so 32750 gives about 0.4997. Values outside the range are held at its
    // ends: 70000 gives 1.0 and -5 gives 0.0.
    EXPECT_DOUBLE_EQ(graph_.volume, 32750.0 / 65535.0);
    player_.SetWaveVolume(70000);
    EXPECT_DOUBLE_EQ(graph_.volume, 1.0);
    player_.SetWaveVolume(-5);
    EXPECT_DOUBLE_EQ(graph_.volume, 0.0);
}

TEST_F(PlayerTest, ReleasingThePositionBarSeeksToItsShare) {
    addRows({"one.mkv"});
    player_.Btn_PlayClick();
    ASSERT_TRUE(waitForItems(1));
    player_.TrackBar_MainMouseDown();
    EXPECT_TRUE(player_.SeekDragging());
    // A value the player would never set, so that any write to the bar during the drag shows.
    view_.positionBar = -1;
    graph_.poll(1000, 4000);
    EXPECT_EQ(view_.positionBar, -1);  // the bar is the user's while dragging
    player_.TrackBar_MainMouseUp(5000, 10000);
    EXPECT_FALSE(player_.SeekDragging());
    // Seeks are counted in units of 100 ns: 5000 of 10000 is half of 4000 ms, and 2000 ms is
    // 20'000'000 units.
    EXPECT_EQ(graph_.lastSeek, 20'000'000);
    graph_.poll(1000, 4000);
    // The bar runs from 0 to 10000, so 1000 of 4000 ms is 2500. It follows the polls again once it
    // has been let go.
    EXPECT_EQ(view_.positionBar, 2500);
    EXPECT_EQ(view_.time, (std::pair<qint64, qint64>(1000, 4000)));
}

// While paused no poll comes: the time follows the bar as soon as it is let go.
TEST_F(PlayerTest, TheTimeFollowsTheBarAtOnceWhilePaused) {
    addRows({"one.mkv"});
    player_.Btn_PlayClick();
    ASSERT_TRUE(waitForItems(1));
    // This poll is what tells the view the length before the pause.
    graph_.poll(1000, 4000);
    player_.Btn_PlayClick();
    ASSERT_EQ(graph_.state(), GraphState::Paused);
    player_.TrackBar_MainMouseDown();
    player_.TrackBar_MainMouseUp(7500, 10000);
    // 7500 of 10000 is three quarters of 4000 ms, so 3000 ms is shown with no further poll.
    EXPECT_EQ(view_.time, (std::pair<qint64, qint64>(3000, 4000)));
}

TEST_F(PlayerTest, KaraokeItemsAreNotSought) {
    addRows({"song.cdg"});
    player_.Btn_PlayClick();
    ASSERT_TRUE(waitForItems(1));
    player_.TrackBar_MainMouseDown();
    player_.TrackBar_MainMouseUp(5000, 10000);
    // The optional stays empty, which tells no seek at all from a seek to 0.
    EXPECT_FALSE(graph_.lastSeek.has_value());
}

TEST_F(PlayerTest, LyricItemEndsEarlyNearItsEnd) {
    addRows({"song.lrc", "next.mkv"});
    player_.Btn_PlayClick();
    ASSERT_TRUE(waitForItems(1));
    // With 3 whole seconds left the item goes on; at the next poll 2 are left and it ends, though
    // the graph has not completed.
    graph_.poll(1000, 4000);
    EXPECT_EQ(view_.lastKind(), Kind::ItemStarted);
    graph_.poll(2000, 4000);  // 2 whole seconds left
    EXPECT_EQ(view_.lastKind(), Kind::ItemEnded);
    ASSERT_TRUE(waitForItems(2));
}

// What the player lets the user do follows the kind of the item, known from its path.
struct KindCase {
    const char* file;
    bool seeks;      // the position bar moves the item
    bool endsEarly;  // the item ends with 2.5 s of its media left
    bool speeds;     // the speed buttons change the rate
};
// GoogleTest finds this by its name and prints the file in a failure instead of the raw bytes of
// the struct.
void PrintTo(const KindCase& c, std::ostream* out) {
    *out << c.file;
}

// PlayerTest is already a test class, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ItemKindTest : public PlayerTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(ItemKindTest, ControlsFollowWhatTheKindAllows) {
    const KindCase& c = GetParam();
    // Made for every case, although only the DVD row needs it, because makeFile does not create
    // folders.
    QDir(folder_.path()).mkpath("VIDEO_TS");
    addRows({QString::fromLatin1(c.file), "next.mkv"});
    player_.Btn_PlayClick();
    ASSERT_TRUE(waitUntil([&] { return player_.state() == Player::State::Playing; }));

    player_.TrackBar_MainMouseDown();
    player_.TrackBar_MainMouseUp(5000, 10000);
    EXPECT_EQ(graph_.lastSeek, c.seeks ? std::optional<qint64>(20'000'000) : std::nullopt);

    player_.Btn_FastplayClick();
    // Where the kind has no speeds the press is ignored: the rate stays 1.0 and the item is not
    // disturbed.
    EXPECT_EQ(graph_.rate(), c.speeds ? 2.0 : 1.0);
    EXPECT_EQ(graph_.state(), GraphState::Playing);
    // Only a fast item may get this click. At normal speed the same button would pause the item.
    if (c.speeds)
        player_.Btn_PlayClick();  // back to normal speed

    graph_.poll(2000, 4000);  // 2 whole seconds left
    EXPECT_EQ(view_.lastKind(), c.endsEarly ? Kind::ItemEnded : Kind::ItemStarted);
}

// The kinds differ in more than one way: .kar refuses seeks like .cdg but does not end early, and
// .LRC in capitals shows that the case of the extension does not matter.
INSTANTIATE_TEST_SUITE_P(Kinds, ItemKindTest,
                         ::testing::Values(KindCase{"film.mkv", true, false, true},
                                           KindCase{"song.cdg", false, true, true},
                                           KindCase{"song.LRC", false, true, true},
                                           KindCase{"song.kar", false, false, true},
                                           KindCase{"00000.MPLS", true, false, false},
                                           KindCase{"VIDEO_TS/VIDEO_TS.IFO", true, false, false}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // 00000.MPLS becomes 00000_MPLS. Two files that differ only in other
                             // signs would clash.
                             std::string name = info.param.file;
                             std::replace_if(
                                 name.begin(), name.end(), [](char ch) { return !isalnum(ch); },
                                 '_');
                             return name;
                         });

TEST_F(PlayerTest, ClosingDuringTheSwitchStartsNothing) {
    addRows({"one.mkv"});
    // The shutdown at 120 ms falls inside the first wait of 200 ms. The 600 ms then leave room for
    // any timer that outlived it to fire.
    player_.setWaits({200, 0});
    player_.Btn_PlayClick();
    QTimer::singleShot(120, [&] { player_.shutDown(); });
    processEventsFor(600ms);
    EXPECT_TRUE(graph_.rendered.isEmpty());
    EXPECT_FALSE(graph_.active());
}

TEST_F(PlayerTest, ADvdRowRendersItsFolderInDvdModeAndPlays) {
    QDir(folder_.path()).mkpath("VIDEO_TS");
    addRows({"VIDEO_TS/VIDEO_TS.IFO"});
    player_.Btn_PlayClick();
    ASSERT_TRUE(waitForItems(1));
    ASSERT_TRUE(waitUntil([&] { return player_.state() == Player::State::Playing; }));
    // In DVD mode the graph offers navigation and no audio tracks, so callers must be ready for a
    // null pointer from either one.
    EXPECT_NE(graph_.dvdNavigation(), nullptr);
    EXPECT_EQ(graph_.audioTracks(), nullptr);
    EXPECT_TRUE(player_.DvdMode());
    EXPECT_EQ(graph_.state(), GraphState::Playing);
    EXPECT_EQ(view_.lastKind(), Kind::ItemStarted);
    EXPECT_TRUE(view_.last.dvd);
    EXPECT_TRUE(view_.errorBoxes.isEmpty());
}

TEST_F(PlayerTest, ADvdThatCannotPlayShowsItsErrorAndTheListGoesOn) {
    QDir(folder_.path()).mkpath("VIDEO_TS");
    addRows({"VIDEO_TS/VIDEO_TS.IFO", "next.mkv"});
    graph_.brokenFiles << folder_.filePath("VIDEO_TS/VIDEO_TS.IFO");
    player_.Btn_PlayClick();
    ASSERT_TRUE(waitUntil([&] { return graph_.rendered.size() == 2; }));
    // A DVD that fails shows the graph's own error text in a box, exactly once, and the list goes
    // on without waiting for it.
    EXPECT_EQ(view_.errorBoxes, QStringList{graph_.errorText()});
    EXPECT_EQ(graph_.rendered.last(), folder_.filePath("next.mkv"));
    ASSERT_TRUE(waitUntil([&] { return player_.state() == Player::State::Playing; }));
    // DVD mode must be dropped with the failed row, or the ordinary file after it would be driven
    // by DVD commands.
    EXPECT_FALSE(player_.DvdMode());
    EXPECT_EQ(graph_.dvdNavigation(), nullptr);
}

TEST_F(PlayerTest, PlayPauseOnADvdPausesThenResumesAtNormalSpeed) {
    QDir(folder_.path()).mkpath("VIDEO_TS");
    addRows({"VIDEO_TS/VIDEO_TS.IFO"});
    player_.Btn_PlayClick();
    ASSERT_TRUE(waitUntil([&] { return player_.state() == Player::State::Playing; }));
    // On a DVD the speed buttons send commands and leave play as it is for the next click. So that
    // click pauses, unlike with a file, where it would first bring back normal speed.
    player_.Btn_FastplayClick();
    player_.Btn_LowplayClick();
    player_.Btn_PlayClick();
    EXPECT_EQ(graph_.state(), GraphState::Paused);
    EXPECT_EQ(view_.lastKind(), Kind::Paused);
    player_.Btn_PlayClick();
    EXPECT_EQ(graph_.state(), GraphState::Playing);
    // The resume is what sends "normal"; the pause adds no command of its own.
    EXPECT_EQ(graph_.dvd.commands, (QStringList{"forward", "backward", "normal"}));
}

struct DvdTimeCase {
    const char* name;
    qint64 titleMs;
    qint64 elapsedMs;
    bool dragging;
    int bar;  // -1: unchanged
    // The time shown, position and length in ms; -1 for unchanged.
    std::pair<qint64, qint64> time;
};

void PrintTo(const DvdTimeCase& c, std::ostream* out) {
    *out << c.name;
}

class DvdTimeTest : public PlayerTest, public ::testing::WithParamInterface<DvdTimeCase> {};

// No item is played: the title length and one time report are enough to drive the display.
TEST_P(DvdTimeTest, BarAndTextFollowTheTitleTime) {
    const DvdTimeCase& c = GetParam();
    player_.setDvdTitleLength(c.titleMs);
    if (c.dragging)
        player_.TrackBar_MainMouseDown();
    // Set after the mouse press, so that whatever the press itself may write does not hide what
    // the report changes.
    view_.positionBar = -1;
    view_.time = {-1, -1};
    graph_.dvdTime(c.elapsedMs);
    EXPECT_EQ(view_.positionBar, c.bar);
    EXPECT_EQ(view_.time, c.time);
}

// Both times are cut to whole seconds before the bar is worked out: 307 of 6750 s gives 454.8, so
// 455, while the uncut times would give 456. Exact halves go to the even number: 1 of 20000 s is
// 0.5 and gives 0, 3 of 20000 s is 1.5 and gives 2. Without a length nothing is written, which
// also avoids a division by zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, DvdTimeTest,
    ::testing::Values(
        DvdTimeCase{"HalfOfTwoHours", 7'200'000, 3'600'000, false, 5000, {3'600'000, 7'200'000}},
        DvdTimeCase{"FramesAreDropped", 6'750'999, 307'900, false, 455, {307'000, 6'750'000}},
        DvdTimeCase{"HalvesGoToTheEvenNeighbour", 20'000'000, 1'000, false, 0, {1'000, 20'000'000}},
        DvdTimeCase{"OddHalfGoesUp", 20'000'000, 3'000, false, 2, {3'000, 20'000'000}},
        DvdTimeCase{"NoLengthYet", 0, 3'600'000, false, -1, {-1, -1}},
        DvdTimeCase{"WhileTheBarIsDragged", 7'200'000, 3'600'000, true, -1, {-1, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

using State = Player::State;

TEST_F(PlayerTest, TheEndOfAnItemShowsItsWholeLength) {
    addRows({"one.mkv", "two.mkv"});
    player_.Btn_PlayClick();
    ASSERT_TRUE(waitForItems(1));
    graph_.poll(4000, 5000);  // the last look of the poller, a second before the end
    EXPECT_EQ(view_.time, (std::pair<qint64, qint64>(4000, 5000)));
    graph_.complete();
    // The poller rarely looks at the very end, so completion itself moves the display to the full
    // length; otherwise it would stay at 4 of 5 seconds.
    EXPECT_EQ(view_.time, (std::pair<qint64, qint64>(5000, 5000)));
    EXPECT_EQ(view_.positionBar, 10000);
}

TEST_F(PlayerTest, MissingFileBoxHoldsTheListUntilItIsClosed) {
    list_.ADDtoList(folder_.filePath("gone.mkv"), true);
    addRows({"two.mkv"});
    // The fake box stays open until closeMissingFile(), like a dialog the user has not answered.
    view_.holdMissingFile = true;
    player_.Btn_PlayClick();
    ASSERT_TRUE(waitUntil([&] { return player_.state() == State::MissingFile; }));
    processEventsFor(200ms);
    EXPECT_EQ(view_.lastKind(), Kind::ItemMissing);
    EXPECT_EQ(view_.last.path, folder_.filePath("gone.mkv"));
    EXPECT_TRUE(graph_.rendered.isEmpty());
    EXPECT_FALSE(player_.watchdogActive());
    view_.closeMissingFile();
    // Closing the box is what turns the missing file into a broken one and lets the list go on.
    EXPECT_EQ(view_.lastKind(), Kind::ItemBroken);
    // Two items, as the missing file counts for one and the render for the other.
    ASSERT_TRUE(waitForItems(2));
    EXPECT_EQ(graph_.rendered, QStringList{folder_.filePath("two.mkv")});
}

TEST_F(PlayerTest, TwoTreeDoubleClicksWithinASecondPlayTheSecondAndKeepPlaying) {
    // The look after 400 ms falls past the first wait of 300 ms and inside the second of 250 ms,
    // so the second request meets a switch that has begun but rendered nothing.
    player_.setWaits({300, 250});
    addRows({"first.mkv"});
    player_.StartPlayRow(1, Player::StartPrelude::Wait);
    processEventsFor(400ms);  // the first switch is under way
    addRows({"second.mkv"});
    player_.StartPlayRow(2, Player::StartPrelude::Wait);
    ASSERT_TRUE(waitUntil([&] { return player_.state() == State::Playing; }, 5s));
    // Time for a leftover timer of the first switch to fire; it must neither render first.mkv nor
    // stop the second.
    processEventsFor(500ms);
    EXPECT_EQ(graph_.rendered, QStringList{folder_.filePath("second.mkv")});
    EXPECT_EQ(view_.lastKind(), Kind::ItemStarted);
    EXPECT_EQ(player_.state(), State::Playing);
    EXPECT_FALSE(player_.Stopped());
    graph_.complete();
    ASSERT_TRUE(waitUntil([&] { return view_.lastKind() == Kind::ListEnded; }, 5s));
}

// A play request for row 3 arrives while the player, started at row 1, is in the given
// state. Whatever it was doing, row 3 plays exactly once, the list then goes on from it and
// ends after it.
class RequestInEachState : public PlayerTest, public ::testing::WithParamInterface<State> {};

TEST_P(RequestInEachState, TheRowChosenLastPlaysExactlyOnce) {
    const State target = GetParam();
    // Only a first row without a file can bring the player into MissingFile; for the other states
    // it must exist.
    list_.ADDtoList(
        target == State::MissingFile ? folder_.filePath("gone.mkv") : makeFile("one.mkv"), true);
    addRows({"two.mkv", "three.mkv"});
    const QString three = folder_.filePath("three.mkv");
    player_.setWaits({150, 100});
    // A held render keeps the player in Starting until finishRender(), just as a held box keeps it
    // in MissingFile.
    graph_.holdRenders = target == State::Starting;
    view_.holdMissingFile = target == State::MissingFile;

    // The new switch passes through the same states again. Without this flag the handler would
    // send another request each time and the switch might never finish.
    bool requested = false;
    auto request = [&] {
        requested = true;
        player_.StartPlayRow(3, Player::StartPrelude::Wait);
    };
    // The player begins in Idle, so no change of state would announce it and the request is made
    // directly.
    if (target == State::Idle) {
        request();
    } else {
        QObject::connect(&player_, &Player::stateChanged, &player_, [&](State state) {
            if (state == target && !requested)
                request();
        });
        player_.StartPlayRow(1, Player::StartPrelude::Wait);
    }
    ASSERT_TRUE(waitUntil([&] { return requested; }, 5s));
    // When the request comes in Playing, row 1 has already been rendered. Only what is added after
    // this point is compared.
    const qsizetype renderedBefore = graph_.rendered.size();
    graph_.holdRenders = false;
    // The result belongs to a switch that was given up, so it must not be taken for the success of
    // row 3.
    if (target == State::Starting)
        graph_.finishRender(true);  // the cancelled render reports late
    view_.holdMissingFile = false;
    view_.closeMissingFile();  // the box of the cancelled switch is closed late

    ASSERT_TRUE(waitUntil([&] { return graph_.rendered.size() > renderedBefore; }, 5s));
    ASSERT_TRUE(waitUntil([&] { return player_.state() == State::Playing; }, 5s));
    processEventsFor(400ms);
    EXPECT_EQ(graph_.rendered.mid(renderedBefore), QStringList{three});
    EXPECT_EQ(view_.title, QStringLiteral("three"));
    // Past row 3, so the list has nothing left and the completion below must end it.
    EXPECT_EQ(player_.PlayRow(), 4);
    EXPECT_EQ(player_.state(), State::Playing);
    graph_.complete();
    ASSERT_TRUE(waitUntil([&] { return view_.lastKind() == Kind::ListEnded; }, 5s));
    EXPECT_EQ(graph_.rendered.count(three), 1);
}

// The names are looked up by the number of the state, so their order must follow the State
// enumerators. A state added to the enum needs its name at the same place here, or the tests are
// mislabelled or the read runs past the array.
std::string stateName(const ::testing::TestParamInfo<State>& info) {
    static const char* const names[] = {"Idle",     "PlayStartWait", "SwitchPending", "TearingDown",
                                        "Starting", "MissingFile",   "Playing"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(States, RequestInEachState,
                         ::testing::Values(State::Idle, State::PlayStartWait, State::SwitchPending,
                                           State::TearingDown, State::Starting, State::MissingFile,
                                           State::Playing),
                         stateName);

TEST_F(PlayerTest, RenderFailureReportedLaterCountsAsBroken) {
    addRows({"one.mkv", "two.mkv"});
    graph_.holdRenders = true;
    player_.Btn_PlayClick();
    ASSERT_TRUE(waitUntil([&] { return player_.state() == State::Starting; }));
    processEventsFor(100ms);
    // Until the graph reports, the item is neither good nor broken, so there is no beep yet.
    EXPECT_EQ(view_.beeps, 0);
    graph_.finishRender(false);
    // The late failure is handled inside finishRender(), in the same way as a file refused at
    // once; only the next row comes through the event loop.
    EXPECT_EQ(view_.beeps, 1);
    EXPECT_EQ(view_.lastKind(), Kind::ItemBroken);
    EXPECT_EQ(view_.title, QStringLiteral("one"));
    ASSERT_TRUE(waitUntil([&] { return graph_.rendered.size() == 2; }));
}

}  // namespace

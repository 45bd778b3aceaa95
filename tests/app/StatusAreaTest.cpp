// The status bar's words for the player's phases, and its time text.
#include <gtest/gtest.h>

#include "app/Player.h"
#include "app/StatusArea.h"
#include "app/StatusPanels.h"
#include "library/PlayList.h"
#include "tests/app/FakeMediaGraph.h"
#include "tests/app/FakePlayerView.h"
#include "tests/support/TestSupport.h"

using reelvista::app::PlayerPhase;
using reelvista::app::StatusArea;
using Kind = PlayerPhase::Kind;

namespace {

class StatusAreaTest : public ::testing::Test {
  protected:
    reelvista::test::FakeMediaGraph graph_;
    reelvista::library::PlayList list_;
    reelvista::test::FakePlayerView view_;
    reelvista::app::Player player_{graph_, list_, view_};
    reelvista::app::StatusPanels panels_;
    // The tests never call this object. It is built on the player and the panels, and the tests
    // only send the player's signals and read the panels' texts. It comes last because it needs
    // both.
    StatusArea status_{panels_, player_};
};

struct WordCase {
    Kind kind;
    const char* word;  // what panel 0 shows; nullptr: what it showed before
    bool path;         // panel 1 shows the item's path
};

TEST_F(StatusAreaTest, EachPhaseHasItsWordAndTheItemsItsPath) {
    const WordCase cases[] = {
        {Kind::ItemStarted, "正在播放", true},      {Kind::ItemBroken, "残废文件", true},
        {Kind::ItemMissing, "invalid  file", true}, {Kind::Paused, "暂停", false},
        {Kind::Playing, "正在播放", false},         {Kind::StillPlaying, "正在播放", false},
        {Kind::Stopped, "已停止", false},           {Kind::ItemEnded, "准备", false},
        {Kind::ListEnded, "已停止", false},         {Kind::ItemStarting, nullptr, false},
    };
    for (const WordCase& c : cases) {
        // Both panels get a marker before each phase, so a text left alone can be told from one
        // written again. Without it, "正在播放" from one case could pass for the result of the next.
        panels_.setText(0, QStringLiteral("before"));
        panels_.setText(1, QStringLiteral("before"));
        PlayerPhase phase;
        phase.kind = c.kind;
        phase.row = 3;
        phase.path = QStringLiteral("/films/影片 一.mkv");
        phase.title = QStringLiteral("影片 一");
        // Sends the signal directly, so every phase can be tried without a file or a graph that
        // would lead to it.
        emit player_.phase(phase);
        EXPECT_EQ(panels_.text(0), c.word ? QString::fromUtf8(c.word) : QStringLiteral("before"))
            << int(c.kind);
        EXPECT_EQ(panels_.text(1), c.path ? phase.path : QStringLiteral("before")) << int(c.kind);
    }
}

struct TimeCase {
    qint64 position;
    qint64 length;
    const char* text;
};

// Times are in milliseconds, and parts of a second are cut off, not rounded: 3'725'999 is 3725
// whole seconds, or 1 hour, 2 minutes and 5 seconds, shown as "1:02:05".
TEST_F(StatusAreaTest, TheTimeIsShownAsHoursMinutesSecondsAndTheLength) {
    const TimeCase cases[] = {
        {0, 5'400'000, "0:00:00 / 1:30:00"},
        {3'725'999, 0, "1:02:05"},  // no length: the position alone
        {3'600'000, 7'200'000, "1:00:00 / 2:00:00"},
        {307'000, 6'750'000, "0:05:07 / 1:52:30"},
        {0, 0, "0:00:00"},
    };
    for (const TimeCase& c : cases) {
        emit player_.timeShown(c.position, c.length);
        EXPECT_EQ(panels_.text(3), QString::fromUtf8(c.text)) << c.position << " " << c.length;
    }
}

// The player and the words together: a list of a missing file and a playing one.
TEST_F(StatusAreaTest, APlayerAnnouncingAMissingFileShowsTheWordsOfTheBox) {
    list_.ADDtoList(QStringLiteral("/no/such/file.mkv"), true);
    // Keeps the missing-file box open until closeMissingFile, so the words shown during the box
    // can be checked apart from those after it.
    view_.holdMissingFile = true;
    player_.setWaits({0, 0});
    player_.Btn_PlayClick();
    ASSERT_TRUE(reelvista::test::waitUntil([&] { return view_.missingFiles.size() == 1; }));
    EXPECT_EQ(panels_.text(0), QStringLiteral("invalid  file"));
    EXPECT_EQ(panels_.text(1), QStringLiteral("/no/such/file.mkv"));
    view_.closeMissingFile();
    // There is no wait before this check, so the word has to change within the call that closes
    // the box.
    EXPECT_EQ(panels_.text(0), QStringLiteral("残废文件"));
    player_.shutDown();
}

}  // namespace

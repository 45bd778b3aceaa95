// The player driving the real GStreamer graph through a short play list.
#include <gtest/gtest.h>

#include <QFile>

#include "app/Player.h"
#include "app/StatusArea.h"
#include "app/StatusPanels.h"
#include "library/PlayList.h"
#include "playback/GstMediaGraph.h"
#include "tests/app/FakePlayerView.h"
#include "tests/support/MediaSinks.h"
#include "tests/support/TestSupport.h"

using reelvista::app::Player;
using reelvista::library::PlayList;
using reelvista::test::fixture;
using reelvista::test::timedFakeSink;
using reelvista::test::waitUntil;
using namespace std::chrono_literals;

namespace {

// The broken file stands between two good ones, so the test shows both that its failure does not
// end the list and that the player still finds the end after it.
TEST(PlayerOnGStreamer, PlaysTheListSkippingABrokenFile) {
    ASSERT_TRUE(QFile::exists(fixture("tone.mp3")));
    reelvista::playback::GstMediaGraph graph({timedFakeSink, timedFakeSink});
    PlayList list;
    reelvista::test::FakePlayerView view;
    Player player(graph, list, view);
    view.watch(player);
    // The real status bar's words, as the window shows them.
    reelvista::app::StatusPanels panels;
    // The status area is built on the panels and the player before the first click, so that the
    // panels show the words of the very first item.
    reelvista::app::StatusArea status(panels, player);
    player.setWaits({0, 0});
    list.ADDtoList(fixture("ts1.ts"), true);
    list.ADDtoList(fixture("notvideo.mkv"), true);
    list.ADDtoList(fixture("tone.mp3"), true);

    player.Btn_PlayClick();
    // Title and state word must hold at the same moment, since either alone could be seen halfway
    // through the switch.
    ASSERT_TRUE(waitUntil([&] { return view.title == "ts1" && panels.text(0) == "正在播放"; }));
    // The transport stream's clock starts at its first timestamp; the display starts at 0.
    ASSERT_TRUE(waitUntil([&] { return panels.text(3).contains(" / "); }, 3s));
    // The last digit of the seconds is left open: whatever time passed before the look, 0:00:00 to
    // 0:00:09 all match.
    EXPECT_TRUE(panels.text(3).startsWith("0:00:0")) << panels.text(3).toStdString();
    EXPECT_TRUE(panels.text(3).endsWith(" / 0:00:04")) << panels.text(3).toStdString();

    ASSERT_TRUE(waitUntil([&] { return view.title == "notvideo"; }, 10s));
    EXPECT_EQ(panels.text(0), QStringLiteral("残废文件"));
    EXPECT_EQ(view.beeps, 1);
    ASSERT_TRUE(waitUntil([&] { return view.title == "tone"; }, 5s));
    EXPECT_EQ(panels.text(0), QStringLiteral("正在播放"));
    ASSERT_TRUE(waitUntil([&] { return panels.text(0) == "已停止"; }, 10s));
    // PlayRow is the row to play next, so after the third and last row it is 4.
    EXPECT_EQ(player.PlayRow(), 4);
    EXPECT_TRUE(player.Stopped());
    EXPECT_FALSE(graph.active());
}

}  // namespace

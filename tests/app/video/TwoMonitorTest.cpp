// The video on the second monitor of a real X server with two outputs (the dummy driver,
// openbox): "视频显示到大屏幕电视" covers monitor 1, pulling that monitor out brings the
// video back into the window, and plugging it in again makes the command work again without
// a restart.
#include <gtest/gtest.h>

#include "tests/app/video/VideoServers.h"
#include "tests/support/TestSupport.h"

namespace {

using reelvista::test::ProbeState;
using reelvista::test::TwoMonitorX;

// Where the X server itself has the window: its absolute place, size and map state.
QRect serverGeometry(const QProcessEnvironment& environment, quint64 xid, bool* viewable) {
    QString output;
    QString why;
    if (!reelvista::test::runTool(QStringLiteral("xwininfo"),
                                  {QStringLiteral("-id"), QString::number(xid)}, environment, &why,
                                  &output)) {
        ADD_FAILURE() << why.toStdString();
        return {};
    }
    auto value = [&](const char* label) {
        const qsizetype at = output.indexOf(QLatin1String(label));
        return at < 0 ? -1
                      : output.mid(at + qsizetype(strlen(label)))
                            .section(u'\n', 0, 0)
                            .trimmed()
                            .toInt();
    };
    *viewable = output.contains(QLatin1String("Map State: IsViewable"));
    return QRect(value("Absolute upper-left X:"), value("Absolute upper-left Y:"), value("Width:"),
                 value("Height:"));
}

class TwoMonitors : public ::testing::Test {
  protected:
    void SetUp() override {
        clip_ = reelvista::test::existingFixture("mkv3.mkv");
        QString why;
        ASSERT_TRUE(server_.start(&why)) << why.toStdString();
        ASSERT_TRUE(probe_.start(server_.clientEnvironment(), &why)) << why.toStdString();
    }

    bool waitFullScreenOn(const QRect& monitor, ProbeState* state) {
        return probe_.waitForState(
            [&](const ProbeState& s) { return s.fullScreen && s.window == monitor; }, state);
    }

    std::string framesCame() {
        return probe_.ask(QStringLiteral("frames 5")).section(u' ', 0, 1).toStdString();
    }

    QString clip_;
    TwoMonitorX server_;
    reelvista::test::VideoProbe probe_;
};

TEST_F(TwoMonitors, VideoCoversMonitorOneAndComesBackWhenItIsPulledOut) {
    ProbeState state;
    ASSERT_TRUE(probe_.waitForState([](const ProbeState& s) { return s.screens == 2; }, &state))
        << "Qt sees " << state.screens << " screens";
    ASSERT_EQ(probe_.ask(QStringLiteral("play ") + clip_).toStdString(), "played 1")
        << probe_.errors().toStdString();
    ASSERT_EQ(framesCame(), "frames 1");

    probe_.ask(QStringLiteral("do MMenutoTVClick"));
    ASSERT_TRUE(waitFullScreenOn(TwoMonitorX::kMonitor1, &state))
        << "video window at " << state.window.x() << "," << state.window.y() << " "
        << state.window.width() << "x" << state.window.height();
    EXPECT_EQ(state.screen, QStringLiteral("DUMMY1"));
    // The window manager maps the window a moment after Qt has placed it.
    bool viewable = false;
    QRect placed;
    EXPECT_TRUE(reelvista::test::waitUntil([&] {
        placed = serverGeometry(server_.clientEnvironment(), state.xid, &viewable);
        return viewable && placed == TwoMonitorX::kMonitor1;
    })) << "viewable "
        << viewable << " at " << placed.x() << "," << placed.y();
    // The pictures go on in the new window, 4:3 in the middle of a 4:3 monitor.
    ASSERT_EQ(framesCame(), "frames 1");
    EXPECT_EQ(probe_.state().picture, QRect(0, 0, 1024, 768));

    QString why;
    ASSERT_TRUE(server_.setMonitorOne(false, &why)) << why.toStdString();
    ASSERT_TRUE(probe_.waitForState(
        [](const ProbeState& s) { return s.screens == 1 && !s.fullScreen; }, &state))
        << "full screen " << state.fullScreen << ", screens " << state.screens;
    EXPECT_TRUE(TwoMonitorX::kMonitor0.contains(state.window));
    ASSERT_EQ(framesCame(), "frames 1") << "no pictures in the window after the monitor went";

    // The television comes back: the same command uses it, no restart.
    ASSERT_TRUE(server_.setMonitorOne(true, &why)) << why.toStdString();
    ASSERT_TRUE(probe_.waitForState([](const ProbeState& s) { return s.screens == 2; }, &state));
    probe_.ask(QStringLiteral("do MMenutoTVClick"));
    ASSERT_TRUE(waitFullScreenOn(TwoMonitorX::kMonitor1, &state));
    EXPECT_EQ(serverGeometry(server_.clientEnvironment(), state.xid, &viewable),
              TwoMonitorX::kMonitor1);
    EXPECT_FALSE(state.box);

    // Back into the window by the menu, then full screen on the primary monitor.
    probe_.ask(QStringLiteral("do Menu_Fullscr_ReClick"));
    ASSERT_TRUE(probe_.waitForState([](const ProbeState& s) { return !s.fullScreen; }, &state));
    probe_.ask(QStringLiteral("do Menu_FullscrClick"));
    ASSERT_TRUE(waitFullScreenOn(TwoMonitorX::kMonitor0, &state));
    ASSERT_EQ(framesCame(), "frames 1");
    // 4:3 on 16:9: bars left and right.
    EXPECT_EQ(probe_.state().picture, QRect(160, 0, 960, 720));
}

// A DVD menu in full screen on the 16:9 monitor: the 4:3 picture is 960 x 720 between two
// 160-pixel bars, and the real pointer lights up and presses the button where it is shown.
TEST_F(TwoMonitors, DvdMenuButtonsAnswerWhereTheyAreShownInFullScreen) {
    const QString disc = reelvista::test::existingFixture("dvdmenu/VIDEO_TS/VIDEO_TS.IFO");
    ASSERT_EQ(probe_.ask(QStringLiteral("dvd ") + disc).toStdString(), "played 1")
        << probe_.errors().toStdString();
    probe_.ask(QStringLiteral("do Menu_FullscrClick"));
    ProbeState state;
    ASSERT_TRUE(waitFullScreenOn(TwoMonitorX::kMonitor0, &state));
    ASSERT_EQ(framesCame(), "frames 1");
    ASSERT_EQ(probe_.state().picture, QRect(160, 0, 960, 720));

    // The menu's buttons in its 720 x 576 picture: "play" at (200, 240), nothing at
    // (360, 500); on the screen x = 160 + x * 960 / 720, y = y * 720 / 576.
    const QPoint playButton(160 + 200 * 4 / 3, 240 * 5 / 4);
    const QPoint background(160 + 360 * 4 / 3, 500 * 5 / 4);
    const QProcessEnvironment environment = server_.clientEnvironment();
    auto pointAt = [&](QPoint at, int nudge) {
        QString why;
        EXPECT_TRUE(reelvista::test::runTool(
            QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(at.x() + nudge), QString::number(at.y())},
            environment, &why))
            << why.toStdString();
    };
    // The buttons answer once the menu's highlights have been read.
    int nudge = 0;
    const bool lit = probe_.waitForState(
        [&](const ProbeState& s) {
            pointAt(playButton, nudge ^= 1);
            return s.overButton;
        },
        &state, 15000);
    ASSERT_TRUE(lit) << "the play button did not light up under the pointer";
    pointAt(background, 0);
    pointAt(background, 1);
    EXPECT_TRUE(probe_.waitForState([](const ProbeState& s) { return !s.overButton; }, &state));

    pointAt(playButton, 0);
    pointAt(playButton, 1);
    ASSERT_TRUE(probe_.waitForState([](const ProbeState& s) { return s.overButton; }, &state));
    QString why;
    ASSERT_TRUE(reelvista::test::runTool(QStringLiteral("xdotool"),
                                         {QStringLiteral("click"), QStringLiteral("1")},
                                         environment, &why))
        << why.toStdString();
    EXPECT_TRUE(probe_.waitForState([](const ProbeState& s) { return s.inTitle; }, &state, 15000))
        << "the click did not start the title";
}

TEST_F(TwoMonitors, MonitorOneMissingShowsTheWarningAndKeepsTheWindow) {
    QString why;
    ASSERT_TRUE(server_.setMonitorOne(false, &why)) << why.toStdString();
    ProbeState state;
    ASSERT_TRUE(probe_.waitForState([](const ProbeState& s) { return s.screens == 1; }, &state));
    ASSERT_EQ(probe_.ask(QStringLiteral("play ") + clip_).toStdString(), "played 1");
    probe_.ask(QStringLiteral("do MMenutoTVClick"));
    ASSERT_TRUE(probe_.waitForState([](const ProbeState& s) { return s.box; }, &state));
    EXPECT_FALSE(state.fullScreen);
    probe_.ask(QStringLiteral("closebox"));
}

}  // namespace

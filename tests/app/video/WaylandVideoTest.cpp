// The video under Wayland: a headless weston, Qt on its Wayland platform, the real graph with
// the session's own sink. The pictures reach the compositor in the window and in full screen,
// as its screenshots show.
#include <gtest/gtest.h>

#include "tests/app/video/VideoServers.h"
#include "tests/support/TestSupport.h"

namespace {

using reelvista::test::HeadlessWeston;
using reelvista::test::ProbeState;

class WaylandVideo : public ::testing::Test {
  protected:
    void SetUp() override {
        clip_ = reelvista::test::existingFixture("mkv3.mkv");
        QString why;
        ASSERT_TRUE(compositor_.start(&why)) << why.toStdString();
        // The probe's window fills the output, so its video is at a known place there.
        ASSERT_TRUE(probe_.start(compositor_.clientEnvironment(), &why, {QStringLiteral("--fill")}))
            << why.toStdString();
    }

    std::string ask(const char* command) {
        return probe_.ask(QString::fromUtf8(command)).section(u' ', 0, 1).toStdString();
    }

    QImage screenshot() {
        QString why;
        const QImage shot = compositor_.screenshot(&why);
        EXPECT_FALSE(shot.isNull()) << why.toStdString();
        EXPECT_EQ(shot.size(), HeadlessWeston::kOutput);
        return shot;
    }

    QString clip_;
    HeadlessWeston compositor_;
    reelvista::test::VideoProbe probe_;
};

TEST_F(WaylandVideo, PicturesReachTheCompositorInTheWindowAndInFullScreen) {
    ASSERT_EQ(probe_.ask(QStringLiteral("play ") + clip_).toStdString(), "played 1")
        << probe_.errors().toStdString();
    ProbeState state;
    // In the window, right of the probe's 200-pixel margin: 4:3 in 1080 x 720.
    ASSERT_TRUE(probe_.waitForState(
        [](const ProbeState& s) {
            return s.window == QRect(200, 0, 1080, 720) && s.picture == QRect(60, 0, 960, 720);
        },
        &state))
        << state.window.x() << "," << state.window.width() << " " << state.picture.x() << ","
        << state.picture.width();
    ASSERT_EQ(ask("frames 10"), "frames 1") << probe_.errors().toStdString();
    QImage shot = screenshot();
    EXPECT_GT(reelvista::test::litShare(shot, QRect(260, 0, 960, 720)), 0.75);
    EXPECT_LT(reelvista::test::litShare(shot, QRect(200, 0, 58, 720)), 0.01);  // the bar

    probe_.ask(QStringLiteral("do Menu_FullscrClick"));
    ASSERT_TRUE(probe_.waitForState(
        [](const ProbeState& s) {
            return s.fullScreen && s.window.size() == HeadlessWeston::kOutput;
        },
        &state))
        << state.window.width() << "x" << state.window.height();
    ASSERT_EQ(ask("frames 10"), "frames 1");
    // 4:3 on the 16:9 output: 960 x 720 in the middle, black bars on both sides.
    EXPECT_EQ(probe_.state().picture, QRect(160, 0, 960, 720));
    shot = screenshot();
    EXPECT_GT(reelvista::test::litShare(shot, QRect(160, 0, 960, 720)), 0.75);
    EXPECT_LT(reelvista::test::litShare(shot, QRect(0, 0, 158, 720)), 0.01);
    EXPECT_LT(reelvista::test::litShare(shot, QRect(1122, 0, 158, 720)), 0.01);

    probe_.ask(QStringLiteral("do Menu_Fullscr_ReClick"));
    ASSERT_TRUE(probe_.waitForState([](const ProbeState& s) { return !s.fullScreen; }, &state));
    ASSERT_EQ(ask("frames 10"), "frames 1") << "no pictures after full screen";
    shot = screenshot();
    EXPECT_GT(reelvista::test::litShare(shot, QRect(260, 0, 960, 720)), 0.75);
}

}  // namespace

// The video under Wayland: a headless weston, Qt on its Wayland platform, the real graph with
// the session's own sink. The pictures reach the compositor in the window and in full screen,
// as its screenshots show.
#include <gtest/gtest.h>

#include "tests/app/video/VideoChecks.h"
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
    using namespace reelvista::test;
    ASSERT_TRUE(playsInTheFilledWindow(probe_, clip_));
    EXPECT_TRUE(showsThePictureInTheWindow(screenshot()));

    ASSERT_TRUE(goesFullScreen(probe_, HeadlessWeston::kOutput));
    EXPECT_EQ(probe_.state().picture, filled::kPictureInFullScreen);
    EXPECT_TRUE(showsThePictureInFullScreen(screenshot()));

    probe_.ask(QStringLiteral("do Menu_Fullscr_ReClick"));
    ProbeState state;
    ASSERT_TRUE(probe_.waitForState([](const ProbeState& s) { return !s.fullScreen; }, &state));
    ASSERT_EQ(ask("frames 10"), "frames 1") << "no pictures after full screen";
    EXPECT_TRUE(showsThePictureInTheWindow(screenshot()));
}

}  // namespace

// The video under X11: an Xvfb of its own, Qt on its X11 platform, the real graph with the
// session's own sink, which draws the pictures into the video window's native window itself.
// The screen shows them in the window and in full screen, with black bars; when the graph lets
// its pipeline go, the window paints the last picture.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "tests/app/video/VideoChecks.h"
#include "tests/karaoke/CdgWriter.h"
#include "tests/support/TestSupport.h"

namespace {

using reelvista::test::PlainX;
using reelvista::test::ProbeState;

class X11Video : public ::testing::Test {
  protected:
    virtual int depth() const { return 24; }

    void SetUp() override {
        clip_ = reelvista::test::existingFixture("mkv3.mkv");
        ASSERT_TRUE(shots_.isValid());
        QString why;
        ASSERT_TRUE(server_.start(&why, depth())) << why.toStdString();
        // The probe's window fills the screen, so its video is at a known place there.
        ASSERT_TRUE(probe_.start(server_.clientEnvironment(), &why, {QStringLiteral("--fill")}))
            << why.toStdString();
    }

    std::string ask(const char* command) {
        return probe_.ask(QString::fromUtf8(command)).section(u' ', 0, 1).toStdString();
    }

    QImage screenshot() {
        const QString path = shots_.filePath(QStringLiteral("shot%1.png").arg(++shotCount_));
        EXPECT_EQ(probe_.ask(QStringLiteral("shot ") + path).toStdString(), "shot 1");
        const QImage shot(path);
        EXPECT_EQ(shot.size(), QSize(1280, 720));
        return shot;
    }

    // Plays the clip in the filled window, every picture shown drawn by the sink (the window
    // painted none itself), and the screen shows it there.
    void playDrawnBySink() {
        ASSERT_TRUE(reelvista::test::playsInTheFilledWindow(probe_, clip_));
        const ProbeState state = probe_.state();
        EXPECT_GT(state.drawn, 0u);
        EXPECT_EQ(state.painted, state.drawn);
        EXPECT_TRUE(reelvista::test::showsThePictureInTheWindow(screenshot()));
    }

    QString clip_;
    QTemporaryDir shots_;
    int shotCount_ = 0;
    PlainX server_;
    reelvista::test::VideoProbe probe_;
};

TEST_F(X11Video, TheSinkDrawsIntoTheWindowAndInFullScreen) {
    using namespace reelvista::test;
    ASSERT_NO_FATAL_FAILURE(playDrawnBySink());
    ProbeState state;

    ASSERT_TRUE(goesFullScreen(probe_, QSize(1280, 720)));
    EXPECT_EQ(probe_.state().window.topLeft(), QPoint(0, 0));
    EXPECT_EQ(probe_.state().picture, filled::kPictureInFullScreen);
    EXPECT_TRUE(showsThePictureInFullScreen(screenshot()));

    // Between two items the sink goes, and a full-screen video stays up: the window keeps the
    // last picture, painting it itself.
    ASSERT_EQ(ask("release"), "done");
    ASSERT_TRUE(
        probe_.waitForState([&](const ProbeState& s) { return s.painted > s.drawn; }, &state))
        << "the window painted nothing after the sink went";
    EXPECT_EQ(probe_.state().drawn, state.drawn);  // the sink draws no more
    EXPECT_TRUE(showsThePictureInFullScreen(screenshot()));

    // The next item draws again, into the same native window; back in the window.
    ASSERT_EQ(probe_.ask(QStringLiteral("play ") + clip_).toStdString(), "played 1");
    const quint64 drawnBefore = state.drawn;
    ASSERT_TRUE(probe_.waitForState([&](const ProbeState& s) { return s.drawn > drawnBefore + 5; },
                                    &state));
    probe_.ask(QStringLiteral("do Menu_Fullscr_ReClick"));
    ASSERT_TRUE(probe_.waitForState([](const ProbeState& s) { return !s.fullScreen; }, &state));
    ASSERT_EQ(ask("frames 10"), "frames 1") << "no pictures after full screen";
    EXPECT_EQ(probe_.state().picture, filled::kPictureInWindow);
    EXPECT_TRUE(showsThePictureInTheWindow(screenshot()));
}

// A CD+G song sends a picture only when its graphics change; the sink draws those few, and the
// screen keeps the last between them.
TEST_F(X11Video, TheSparsePicturesOfACdgSongAreDrawn) {
    using reelvista::test::CdgWriter;
    const QString song = shots_.filePath(QStringLiteral("red.cdg"));
    ASSERT_TRUE(QFile::copy(reelvista::test::existingFixture("karaoke.mp3"),
                            shots_.filePath(QStringLiteral("red.mp3"))));
    CdgWriter graphics;
    graphics.colours(0, {CdgWriter::Colour{0, 0, 0}, CdgWriter::Colour{15, 0, 0}});
    for (int i = 0; i < 16; ++i)
        graphics.memoryPreset(1, i);
    graphics.borderPreset(1).nothing(1200);
    QFile file(song);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(graphics.bytes()), graphics.bytes().size());
    file.close();

    ASSERT_EQ(probe_.ask(QStringLiteral("play ") + song).toStdString(), "played 1")
        << probe_.errors().toStdString();
    ProbeState state;
    ASSERT_TRUE(probe_.waitForState(
        [](const ProbeState& s) { return s.drawn > 0 && !s.picture.isEmpty(); }, &state));
    const QRect picture = state.picture.translated(state.window.topLeft());
    // Well after the last change: the picture stays on the screen, red, with nothing new drawn.
    ASSERT_EQ(ask("frames 1"), "frames 0");
    const QImage shot = screenshot();
    const QPoint middle = picture.center();
    EXPECT_EQ(QColor(shot.pixel(middle)).red(), 255);
    EXPECT_EQ(QColor(shot.pixel(middle)).green(), 0);
    EXPECT_GT(reelvista::test::litShare(shot, picture.adjusted(4, 4, -4, -4)), 0.99);
}

// A screen of 16 bits a pixel: the sink draws in the screen's own format, and a full-screen
// window paints the last of its pictures once it goes.
class X11VideoOn16Bits : public X11Video {
  protected:
    int depth() const override { return 16; }
};

TEST_F(X11VideoOn16Bits, TheSinkDrawsInTheScreensFormat) {
    using namespace reelvista::test;
    ASSERT_NO_FATAL_FAILURE(playDrawnBySink());
    ProbeState state;

    ASSERT_TRUE(goesFullScreen(probe_, QSize(1280, 720)));
    ASSERT_EQ(ask("release"), "done");
    ASSERT_TRUE(
        probe_.waitForState([&](const ProbeState& s) { return s.painted > s.drawn; }, &state))
        << "the window painted nothing after the sink went";
    EXPECT_TRUE(showsThePictureInFullScreen(screenshot()));
}

}  // namespace

/*
 * Steps and picture checks for display tests, each giving a gtest result whose failure text
 * carries the probe's answer or the measured numbers. Two of them drive the probe: they send a
 * command, poll its state until the geometry fits, then ask for ten more pictures. The other two
 * look only at a screenshot and compare the share of lit samples inside the picture with that in
 * the bars beside it. Going full screen starts no clip itself, so something must already be
 * playing.
 */
#include "tests/app/video/VideoChecks.h"

namespace reelvista::test {

namespace {

std::string describe(const ProbeState& s) {
    return QStringLiteral("window %1,%2 %3x%4, picture %5,%6 %7x%8%9")
        .arg(s.window.x())
        .arg(s.window.y())
        .arg(s.window.width())
        .arg(s.window.height())
        .arg(s.picture.x())
        .arg(s.picture.y())
        .arg(s.picture.width())
        .arg(s.picture.height())
        .arg(s.fullScreen ? QStringLiteral(", full screen") : QString())
        .toStdString();
}

::testing::AssertionResult tenMorePictures(VideoProbe& probe, const char* where) {
    // Only the first two words of the answer count, so "frames 1" followed by more still passes.
    // An empty answer, as after a timeout, fails.
    const QString answer = probe.ask(QStringLiteral("frames 10"));
    if (answer.section(u' ', 0, 1) == QLatin1String("frames 1"))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no pictures " << where << ": " << answer.toStdString()
                                         << " " << probe.errors().toStdString();
}

::testing::AssertionResult showsPictureBetweenBars(const QImage& shot, const QRect& picture,
                                                   const QRect& leftBar, const QRect& rightBar) {
    const double inside = litShare(shot, picture);
    const double left = litShare(shot, leftBar);
    const double right = litShare(shot, rightBar);
    // A quarter of the picture may be dark, but a bar must stay below one percent. A bar of 58 x
    // 720 gives 29 x 360 = 10440 samples, so 104 lit ones pass and 105 fail.
    if (inside > 0.75 && left < 0.01 && right < 0.01)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "lit share: picture " << inside << ", left bar " << left << ", right bar " << right;
}

}  // namespace

::testing::AssertionResult playsInTheFilledWindow(VideoProbe& probe, const QString& clip) {
    const QString played = probe.ask(QStringLiteral("play ") + clip);
    if (played.section(u' ', 0, 1) != QLatin1String("played 1"))
        return ::testing::AssertionFailure()
               << "play: " << played.toStdString() << " " << probe.errors().toStdString();
    ProbeState state;
    if (!probe.waitForState(
            [](const ProbeState& s) {
                return s.window == filled::kWindow && s.picture == filled::kPictureInWindow;
            },
            &state))
        return ::testing::AssertionFailure() << describe(state);
    return tenMorePictures(probe, "in the window");
}

::testing::AssertionResult goesFullScreen(VideoProbe& probe, QSize screen) {
    probe.ask(QStringLiteral("do Menu_FullscrClick"));
    ProbeState state;
    if (!probe.waitForState(
            [&](const ProbeState& s) { return s.fullScreen && s.window.size() == screen; }, &state))
        return ::testing::AssertionFailure() << describe(state);
    return tenMorePictures(probe, "in full screen");
}

// The bars are checked two pixels clear of the picture, whose edge the scaler blends.
::testing::AssertionResult showsThePictureInTheWindow(const QImage& shot) {
    // Screen coordinates: the window starts at 200 and the picture 60 further right, so it covers
    // x 260 to 1219. The bars checked are 200 to 257 and 1222 to 1279.
    return showsPictureBetweenBars(shot, QRect(260, 0, 960, 720), QRect(200, 0, 58, 720),
                                   QRect(1222, 0, 58, 720));
}

::testing::AssertionResult showsThePictureInFullScreen(const QImage& shot) {
    return showsPictureBetweenBars(shot, filled::kPictureInFullScreen, QRect(0, 0, 158, 720),
                                   QRect(1122, 0, 158, 720));
}

}  // namespace reelvista::test

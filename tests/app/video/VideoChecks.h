#pragma once
// Checks of the video probe's window and of screenshots, shared by the display tests.

#include <gtest/gtest.h>

#include "tests/app/video/VideoServers.h"

namespace reelvista::test {

// The probe started with --fill on a 1280 x 720 screen: its video window right of a 200-pixel
// margin, and the 4:3 test clip in it and in full screen, with black bars on both sides.
namespace filled {
inline constexpr QRect kWindow{200, 0, 1080, 720};
inline constexpr QRect kPictureInWindow{60, 0, 960, 720};
inline constexpr QRect kPictureInFullScreen{160, 0, 960, 720};
}  // namespace filled

// Plays the clip and waits until the window and its picture are where --fill puts them and
// ten more pictures have been shown.
::testing::AssertionResult playsInTheFilledWindow(VideoProbe& probe, const QString& clip);
// Switches to full screen on a screen of that size and waits for ten more pictures.
::testing::AssertionResult goesFullScreen(VideoProbe& probe, QSize screen);
// The screenshot shows the 4:3 picture lit, placed as in the window or in full screen, with
// black bars beside it.
::testing::AssertionResult showsThePictureInTheWindow(const QImage& shot);
::testing::AssertionResult showsThePictureInFullScreen(const QImage& shot);

}  // namespace reelvista::test

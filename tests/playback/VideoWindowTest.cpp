/*
 * Checks that a video widget taken to full screen becomes a top-level window and later returns to
 * its parent and its slot in the layout, and that it paints black while it has no pictures.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "playback/VideoWindow.h"

using reelvista::playback::VideoWindow;

namespace {

TEST(VideoWindow, FullScreenLeavesItsPlaceAndComesBack) {
    QWidget home;
    auto* layout = new QVBoxLayout(&home);
    // Fills slot 0, so the video has to come back to slot 1 and not merely to the layout.
    layout->addWidget(new QWidget(&home));
    auto* video = new VideoWindow(&home);
    layout->addWidget(video);
    home.resize(320, 240);
    home.show();
    QSignalSpy changes(video, &VideoWindow::fullScreenChanged);

    video->setFullScreenVideo(true);
    EXPECT_TRUE(video->isFullScreenVideo());
    EXPECT_TRUE(video->isWindow());
    EXPECT_EQ(video->geometry().size(), QGuiApplication::primaryScreen()->geometry().size());
    video->setFullScreenVideo(true);  // already full screen: nothing changes
    EXPECT_EQ(changes.count(), 1);

    video->setFullScreenVideo(false);
    EXPECT_FALSE(video->isFullScreenVideo());
    EXPECT_FALSE(video->isWindow());
    EXPECT_EQ(video->parentWidget(), &home);
    EXPECT_EQ(layout->indexOf(video), 1);
    // One signal for each real change, and the last one carries the new state, false.
    ASSERT_EQ(changes.count(), 2);
    EXPECT_FALSE(changes.last().at(0).toBool());
}

TEST(VideoWindow, WithoutPicturesItIsBlack) {
    VideoWindow video;
    video.resize(64, 48);
    const QImage shown = video.grab().toImage();
    EXPECT_EQ(shown.pixelColor(32, 24), QColor(Qt::black));
    EXPECT_EQ(video.paintedFrames(), 0u);
}

}  // namespace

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
    auto* video = new VideoWindow(&home);
    layout->addWidget(video);
    home.resize(320, 240);
    home.show();
    QSignalSpy handles(video, &VideoWindow::videoHandleChanged);

    video->setFullScreenVideo(true);
    EXPECT_TRUE(video->isFullScreenVideo());
    EXPECT_TRUE(video->isWindow());
    EXPECT_EQ(video->geometry().size(), QGuiApplication::primaryScreen()->geometry().size());
    video->setFullScreenVideo(true);  // already full screen: nothing changes
    EXPECT_EQ(handles.count(), 1);

    video->setFullScreenVideo(false);
    EXPECT_FALSE(video->isFullScreenVideo());
    EXPECT_FALSE(video->isWindow());
    EXPECT_EQ(video->parentWidget(), &home);
    EXPECT_EQ(layout->indexOf(video), 0);
    EXPECT_EQ(handles.count(), 2);
    EXPECT_EQ(handles.last().at(0).value<quintptr>(), video->videoHandle());
}

}  // namespace

#include "app/VideoArea.h"

#include <QAction>
#include <QMenu>
#include <QVBoxLayout>

#include "app/Commands.h"
#include "playback/GstMediaGraph.h"
#include "playback/VideoWindow.h"

namespace reelvista::app {

VideoArea::VideoArea(QWidget* playPanel, Commands& commands, playback::GstMediaGraph& graph)
    : QObject(playPanel), graph_(graph) {
    setObjectName(QStringLiteral("VideoArea"));
    auto* layout = new QVBoxLayout(playPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    // The black panel stands in for the video window while nothing plays: the video window
    // has no painting of its own, so it would keep whatever last covered it.
    VideoIdle = named(new QWidget(playPanel), "VideoIdle");
    VideoIdle->setAutoFillBackground(true);
    QPalette black = VideoIdle->palette();
    black.setColor(QPalette::Window, Qt::black);
    VideoIdle->setPalette(black);
    VideoIdle->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(VideoIdle);
    VideoBox = named(new playback::VideoWindow(playPanel), "VideoBox");
    VideoBox->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(VideoBox);
    VideoBox->hide();

    PopupMenu_DVD = named(new QMenu(playPanel), "PopupMenu_DVD");
    Menu_Fullscr = addDisabledItem(PopupMenu_DVD, "Menu_Fullscr", QStringLiteral("全屏幕"));
    Menu_Fullscr_Re = addDisabledItem(PopupMenu_DVD, "Menu_Fullscr_Re", QStringLiteral("窗口屏幕"));
    Menu_Fullscr->setCheckable(true);
    Menu_Fullscr_Re->setCheckable(true);
    Menu_Fullscr_Re->setChecked(true);
    PopupMenu_DVD->addSeparator();
    addMenuItem(PopupMenu_DVD, "Menu_DVDPlay", QStringLiteral("播放"),
                commands.find(QStringLiteral("Btn_PlayClick")));
    addMenuItem(PopupMenu_DVD, "Menu_DVD_Pause", QStringLiteral("暂停"),
                commands.find(QStringLiteral("Menu_DVD_PauseClick")));
    for (QWidget* video : {static_cast<QWidget*>(VideoBox), VideoIdle})
        connect(video, &QWidget::customContextMenuRequested, this,
                [this, video](const QPoint& at) { PopupMenu_DVD->popup(video->mapToGlobal(at)); });

    graph_.setVideoWindow(VideoBox->videoHandle());
    connect(VideoBox, &playback::VideoWindow::videoHandleChanged, &graph_,
            &playback::GstMediaGraph::setVideoWindow);
    connect(VideoBox, &playback::VideoWindow::resized, &graph_, &playback::GstMediaGraph::expose);
    connect(&graph_, &playback::MediaGraph::activeChanged, this, &VideoArea::showVideoWhenActive);
    connect(VideoBox, &playback::VideoWindow::videoHandleChanged, this,
            &VideoArea::showVideoWhenActive);
}

void VideoArea::showVideoWhenActive() {
    // A full-screen video stays up between items; in the window the black panel shows
    // while no graph is active.
    const bool fullScreen = VideoBox->isFullScreenVideo();
    VideoBox->setVisible(graph_.active() || fullScreen);
    VideoIdle->setVisible(!graph_.active() || fullScreen);
}

bool VideoArea::videoFullScreen() const {
    return VideoBox->isFullScreenVideo();
}

void VideoArea::leaveFullScreen() {
    VideoBox->setFullScreenVideo(false);
    Menu_Fullscr->setChecked(false);
    Menu_Fullscr_Re->setChecked(true);
}

}  // namespace reelvista::app

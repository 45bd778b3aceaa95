/*
 * Shows either the video window or a black panel in the play panel, and moves the video in and out
 * of full screen. Commands from the menu and the double click end in setFullScreen(), which
 * switches the window, notes its screen and corrects the menu marks. It does not touch visibility:
 * that follows in showVideoWhenActive(), run when the window reports a mode change or the graph
 * starts or stops being active. The commands act only on an active graph, while leaveFullScreen()
 * works without one.
 */
#include "app/VideoArea.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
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
    // The black panel stands in for the video window while nothing plays.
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
    // Matches a graph that is not active yet; the first activeChanged swaps the two widgets.
    VideoBox->hide();

    registerCommands(commands);
    PopupMenu_DVD = named(new QMenu(playPanel), "PopupMenu_DVD");
    Menu_Fullscr = addMenuItem(PopupMenu_DVD, "Menu_Fullscr", QStringLiteral("全屏幕"),
                               commands.action(Command::Menu_FullscrClick));
    Menu_Fullscr_Re = addMenuItem(PopupMenu_DVD, "Menu_Fullscr_Re", QStringLiteral("窗口屏幕"),
                                  commands.action(Command::Menu_Fullscr_ReClick));
    Menu_Fullscr->setCheckable(true);
    Menu_Fullscr_Re->setCheckable(true);
    Menu_Fullscr_Re->setChecked(true);
    PopupMenu_DVD->addSeparator();
    addMenuItem(PopupMenu_DVD, "Menu_DVDPlay", QStringLiteral("播放"),
                commands.action(Command::Btn_PlayClick));
    addMenuItem(PopupMenu_DVD, "Menu_DVD_Pause", QStringLiteral("暂停"),
                commands.action(Command::Menu_DVD_PauseClick));
    // Both widgets open the same menu. The position arrives in the coordinates of the widget that
    // was clicked, so that widget has to map it to the screen.
    for (QWidget* video : {static_cast<QWidget*>(VideoBox), VideoIdle})
        connect(video, &QWidget::customContextMenuRequested, this,
                [this, video](const QPoint& at) { PopupMenu_DVD->popup(video->mapToGlobal(at)); });

    VideoBox->setFrameSource(&graph_.videoOutput());
    connect(&graph_, &playback::MediaGraph::activeChanged, this, &VideoArea::showVideoWhenActive);
    connect(VideoBox, &playback::VideoWindow::fullScreenChanged, this,
            &VideoArea::showVideoWhenActive);
    connect(VideoBox, &playback::VideoWindow::doubleClicked,
            commands.action(Command::VideoBoxDblClick), &QAction::trigger);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &VideoArea::screenRemoved);
}

VideoArea::~VideoArea() {
    // In full screen the video window has no parent to take it along.
    if (VideoBox->isFullScreenVideo())
        delete VideoBox;
}

void VideoArea::registerCommands(Commands& commands) {
    commands.add(Command::VideoBoxDblClick, [this] { VideoBoxDblClick(); });
    commands.add(Command::Menu_FullscrClick, [this] { Menu_FullscrClick(); });
    commands.add(Command::Menu_Fullscr_ReClick, [this] { Menu_Fullscr_ReClick(); });
    commands.add(Command::MMenutoTVClick, [this] { MMenutoTVClick(); });
}

void VideoArea::setFullScreen(bool on, QScreen* screen) {
    VideoBox->setFullScreenVideo(on, screen);
    // Read back from the window after the switch, because screen may be null when the caller names
    // none. The pointer is only compared later, never followed.
    fullScreenOn_ = on ? VideoBox->screen() : nullptr;
    showChecks();
}

void VideoArea::showChecks() {
    // A checkable item turns its own mark on a click; the marks show the mode, whatever
    // the command did.
    Menu_Fullscr->setChecked(VideoBox->isFullScreenVideo());
    Menu_Fullscr_Re->setChecked(!VideoBox->isFullScreenVideo());
}

void VideoArea::VideoBoxDblClick() {
    // Without an active graph a double click does nothing, not even leave full screen.
    if (graph_.active())
        setFullScreen(!VideoBox->isFullScreenVideo());
}

void VideoArea::Menu_FullscrClick() {
    if (graph_.active())
        setFullScreen(true);
    // Needed when the graph is not active: setFullScreen() was skipped, but the click has already
    // flipped the item's mark.
    showChecks();
}

void VideoArea::Menu_Fullscr_ReClick() {
    if (graph_.active())
        setFullScreen(false);
    showChecks();
}

void VideoArea::MMenutoTVClick() {
    if (!graph_.active())
        return;
    const QList<QScreen*> screens = QGuiApplication::screens();
    // With one screen the user gets a message and the video stays put; with two or more it goes to
    // index 1, as Qt lists the primary screen first.
    if (screens.size() < 2) {
        auto* box = new QMessageBox(
            QMessageBox::Warning, QStringLiteral("Reelvista"),
            QStringLiteral("没有找到第二台显示器。\n"
                           "请把电视或第二台显示器接到电脑上，并在系统的显示设置中启用它，"
                           "然后再试一次。"),
            QMessageBox::Ok, VideoIdle->window());
        box->setObjectName(QStringLiteral("NoSecondMonitorBox"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        // Does not wait for an answer, so playback goes on behind the message; the box deletes
        // itself when closed.
        box->open();
        return;
    }
    // A video already in full screen stays on the screen it has.
    if (!VideoBox->isFullScreenVideo())
        setFullScreen(true, screens.at(1));
}

void VideoArea::screenRemoved(QScreen* screen) {
    // A television unplugged while the video is on it: the video comes back.
    if (VideoBox->isFullScreenVideo() && (screen == fullScreenOn_ || screen == VideoBox->screen()))
        leaveFullScreen();
}

void VideoArea::showVideoWhenActive() {
    // A full-screen video stays up between items; in the window the black panel shows
    // while no graph is active.
    const bool fullScreen = VideoBox->isFullScreenVideo();
    // In the window exactly one of the two is visible. In full screen both are: the video has left
    // the play panel, and the black panel fills its place there.
    VideoBox->setVisible(graph_.active() || fullScreen);
    VideoIdle->setVisible(!graph_.active() || fullScreen);
}

bool VideoArea::videoFullScreen() const {
    return VideoBox->isFullScreenVideo();
}

void VideoArea::leaveFullScreen() {
    setFullScreen(false);
}

}  // namespace reelvista::app

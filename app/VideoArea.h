#pragma once

#include <QObject>

class QAction;
class QMenu;
class QWidget;

namespace reelvista::playback {
class GstMediaGraph;
class VideoWindow;
}  // namespace reelvista::playback

namespace reelvista::app {

class Commands;

// The video: the native window the graph draws into, the black panel that stands in for it
// while nothing plays, the video pop-up menu, and full screen.
class VideoArea : public QObject {
    Q_OBJECT
  public:
    VideoArea(QWidget* playPanel, Commands& commands, playback::GstMediaGraph& graph);

    // The pop-up menu of the video, which the sound and DVD menus fill too.
    QMenu* popupMenu() const { return PopupMenu_DVD; }
    bool videoFullScreen() const;
    // Returns the video into the window, with the check marks of windowed mode.
    void leaveFullScreen();

  private:
    void showVideoWhenActive();

    playback::GstMediaGraph& graph_;
    QWidget* VideoIdle;
    playback::VideoWindow* VideoBox;
    QMenu* PopupMenu_DVD;
    QAction* Menu_Fullscr;
    QAction* Menu_Fullscr_Re;
};

}  // namespace reelvista::app

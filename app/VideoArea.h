#pragma once

#include <QObject>

class QAction;
class QMenu;
class QScreen;
class QWidget;

namespace reelvista::playback {
class GstMediaGraph;
class VideoWindow;
}  // namespace reelvista::playback

namespace reelvista::app {

class Commands;

// The video: the native window the graph draws into, the black panel that stands in for it
// while nothing plays, the video pop-up menu, full screen and the second monitor.
class VideoArea : public QObject {
    Q_OBJECT
  public:
    VideoArea(QWidget* playPanel, Commands& commands, playback::GstMediaGraph& graph);
    ~VideoArea() override;

    // The pop-up menu of the video, which the sound and DVD menus fill too.
    QMenu* popupMenu() const { return PopupMenu_DVD; }
    bool videoFullScreen() const;
    // Returns the video into the window, with the check marks of windowed mode.
    void leaveFullScreen();

  private:
    void registerCommands(Commands& commands);
    void showVideoWhenActive();
    void VideoBoxDblClick();
    void Menu_FullscrClick();
    void Menu_Fullscr_ReClick();
    void MMenutoTVClick();
    void setFullScreen(bool on, QScreen* screen = nullptr);
    void showChecks();
    void screenRemoved(QScreen* screen);

    playback::GstMediaGraph& graph_;
    QWidget* VideoIdle;
    playback::VideoWindow* VideoBox;
    QMenu* PopupMenu_DVD;
    QAction* Menu_Fullscr;
    QAction* Menu_Fullscr_Re;
    QScreen* fullScreenOn_ = nullptr;
};

}  // namespace reelvista::app

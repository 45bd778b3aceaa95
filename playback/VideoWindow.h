#pragma once

#include <QPointer>
#include <QWidget>

namespace reelvista::playback {

class VideoOutput;
class VideoSurface;

// The black window the video is painted into, kept to its display aspect and centred. It can
// leave its place in the main window to fill a screen, and return.
class VideoWindow : public QWidget {
    Q_OBJECT
  public:
    explicit VideoWindow(QWidget* parent = nullptr);

    // The pictures to paint; they keep coming wherever the window is.
    void setFrameSource(VideoOutput* output);

    bool isFullScreenVideo() const { return fullScreen_; }
    // Full screen on the given screen (the primary one when null), or back to its place.
    void setFullScreenVideo(bool on, QScreen* screen = nullptr);

    // Pictures shown so far (painted here or drawn by the sink into the native window), and
    // where the last one went.
    quint64 paintedFrames() const;
    QRect lastPictureRect() const;

  signals:
    void fullScreenChanged(bool on);
    void doubleClicked();
    // The pointer moved over the window, or the left button was let go on it.
    void pointerMoved(QPoint at);
    void pointerReleased(QPoint at);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QSize deviceSize(QSize logical) const;
    QSize deviceSize() const;
    // The native window an overlay sink draws into, over this window; made once.
    void makeSurface();
    void embedSurface(bool visible);
    // Out of its container, for the window's move to or from full screen; whether it showed.
    bool takeSurfaceOut();
    void showDrawing(bool drawing);

    QPointer<VideoOutput> output_;
    VideoSurface* surface_ = nullptr;  // owned by its container, or here while out of it
    QWidget* surfaceBox_ = nullptr;
    bool fullScreen_ = false;
    QWidget* home_ = nullptr;
    int homeIndex_ = -1;
    quint64 paintedFrames_ = 0;
    QRect lastPictureRect_;         // of the last picture painted here
    bool lastDrawnBySink_ = false;  // the last picture shown was the sink's
};

}  // namespace reelvista::playback

#pragma once

#include <QWidget>

namespace reelvista::playback {

// The black native window the video sink draws into. It can leave its place in the main
// window to fill a screen, and return.
class VideoWindow : public QWidget {
    Q_OBJECT
  public:
    explicit VideoWindow(QWidget* parent = nullptr);

    QPaintEngine* paintEngine() const override { return nullptr; }

    bool isFullScreenVideo() const { return fullScreen_; }
    // Full screen on the given screen (the primary one when null), or back to its place.
    void setFullScreenVideo(bool on, QScreen* screen = nullptr);

    // The handle the sink draws into; it changes when the window moves in or out of full
    // screen.
    quintptr videoHandle();

  signals:
    void videoHandleChanged(quintptr handle);
    void resized();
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
    bool fullScreen_ = false;
    QWidget* home_ = nullptr;
    int homeIndex_ = -1;
};

}  // namespace reelvista::playback

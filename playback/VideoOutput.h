#pragma once

#include <QObject>
#include <QSize>

#include <memory>

#include "playback/VideoFrame.h"
#include "playback/core/GstHandles.h"

namespace reelvista::playback {

// How pictures reach the screen on a kind of session. Under Wayland the sink hands each
// picture to the video window, which paints it (Window): the picture then follows the window
// wherever it goes (full screen, another monitor) without a native handle, which Wayland's
// video sink cannot change once it drew into one. Under X11 the sink draws each picture
// itself into a native window the video window holds (Overlay), which stays the same window
// as the video window moves to full screen or another monitor; the toolkit then copies
// nothing and waits for no answer of the X server per picture. Without a window system
// (offscreen, minimal) the pictures are dropped in real time.
enum class VideoOutputKind { Window, Overlay, Discard };
VideoOutputKind videoOutputKindFor(const QString& platformName);

// Whether the sink scales a picture of the source size to the target size before it converts
// it to the window's format: when it becomes smaller, by less than half each way.
bool scalesBeforeConverting(QSize source, QSize target);

// Has every video scaler of the pipeline, in its video sink and in front of it, copy whole
// pixels (nearest neighbour) instead of smoothing them. Before the pipeline first pauses.
void scaleSharply(GstElement* playbin);
// Whether the scaler copies whole pixels.
bool isSharpScaler(GstElement* scaler);

// Makes the video sink of the session. The sink converts and scales each picture to the size
// it is shown at, on the streaming threads; then it hands the picture to the interface thread
// (the latest one is kept, and frameArrived() is emitted once until the window has taken it),
// so that the window only copies it to the screen, or it draws the picture into the video
// window's native window itself.
class VideoOutput : public QObject {
    Q_OBJECT
  public:
    // The kind of the session the application runs on, or a given one.
    explicit VideoOutput(QObject* parent = nullptr);
    explicit VideoOutput(VideoOutputKind kind, QObject* parent = nullptr);
    ~VideoOutput() override;

    VideoOutputKind kind() const { return kind_; }
    // A new sink for one activation of the graph.
    ElementPtr makeSink();

    // The latest picture (null before the first), marking it taken; for a sink that draws
    // into the window, the last one it drew.
    VideoFrame takeFrame();
    // The area the pictures are shown in, in device pixels; empty: the pictures keep their
    // own size. Each picture comes scaled to its place in the area, square pixels.
    void setShownArea(QSize area);
    // The size the pictures are scaled to now; empty while unknown.
    QSize scaledSize() const;
    // Pictures the sinks have delivered so far.
    quint64 framesDelivered() const;

    // Overlay: the native window the sinks draw into; 0 while there is none, and a sink made
    // then hands its pictures to the window instead. Applies to the sink that draws now too.
    void setWindowHandle(quintptr handle);
    // Whether the current sink draws into the native window itself (from its making until it
    // goes), and whether it has drawn its first picture there (the native window then covers
    // the video window).
    bool drawsIntoWindow() const;
    bool showsInWindow() const { return drawing_; }
    // The sink that draws into the window draws its last picture again, at the window's
    // size now (after a resize, or where the window was uncovered).
    void expose();
    // Pictures the overlay sinks have drawn into the window so far (the paused one of each
    // included, those dropped as late not), and the picture the last of them drew.
    quint64 framesDrawn() const;
    PictureShape drawnPictureShape() const;
    // The graph lets the current sink's pipeline go: a sink that drew into the window draws
    // no more, and its last picture is handed to the window to paint.
    void releaseSink();

  signals:
    void frameArrived();
    // showsInWindow() changes.
    void drawingChanged(bool drawing);

  private:
    void startDrawing(quint64 sink);
    ElementPtr makeHandingSink();
    ElementPtr makeDrawingSink(quintptr windowHandle);

    struct Mailbox;
    VideoOutputKind kind_;
    std::shared_ptr<Mailbox> mailbox_;
    bool drawing_ = false;
};

}  // namespace reelvista::playback

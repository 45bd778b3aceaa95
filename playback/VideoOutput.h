#pragma once

#include <QImage>
#include <QObject>
#include <QRect>

#include <memory>

#include "playback/core/GstHandles.h"

namespace reelvista::playback {

// How pictures reach the screen on a kind of session. Under X11 and Wayland alike the sink
// hands each picture to the video window, which paints it: the picture then follows the
// window wherever it goes (full screen, another monitor) without a native handle, which
// Wayland's video sink cannot change once it drew into one. Without a window system
// (offscreen, minimal) the pictures are dropped in real time.
enum class VideoOutputKind { Window, Discard };
VideoOutputKind videoOutputKindFor(const QString& platformName);

// One decoded picture: 32-bit RGB sharing the sample's memory, and its pixel aspect; and the
// picture it shows as the stream gives it (size and pixel aspect), which decides where it goes
// in the window whatever size the sink scaled it to.
struct VideoFrame {
    QImage image;
    int parNumerator = 1;
    int parDenominator = 1;
    QSize pictureSize;
    int pictureParNumerator = 1;
    int pictureParDenominator = 1;
    // Scaled pixel by pixel (nearest neighbour), never smoothed: a picture scaled again on
    // its way to the screen keeps its pixels sharp as well.
    bool sharp = false;
    bool isNull() const { return image.isNull(); }
};

// Where a picture is shown in an area: kept to its display aspect and centred, black bars
// around it (the rule the DVD pointer mapping assumes).
QRect pictureRect(QSize area, QSize picture, int parNumerator = 1, int parDenominator = 1);

// Whether the sink scales a picture of the source size to the target size before it converts
// it to the window's format: when it becomes smaller, by less than half each way.
bool scalesBeforeConverting(QSize source, QSize target);

// Has every video scaler of the pipeline, in its video sink and in front of it, copy whole
// pixels (nearest neighbour) instead of smoothing them. Before the pipeline first pauses.
void scaleSharply(GstElement* playbin);
// Whether the scaler copies whole pixels.
bool isSharpScaler(GstElement* scaler);

// Makes the video sink of the session and hands its pictures to the interface thread: the
// latest one is kept, and frameArrived() is emitted once until the window has taken it.
// The sink converts and scales each picture to the size it is shown at, on the streaming
// threads, so that the window only copies it to the screen.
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

    // The latest picture (null before the first), marking it taken.
    VideoFrame takeFrame();
    // The area the pictures are shown in, in device pixels; empty: the pictures keep their
    // own size. Each picture comes scaled to its place in the area, square pixels.
    void setShownArea(QSize area);
    // The size the pictures are scaled to now; empty while unknown.
    QSize scaledSize() const;
    // Pictures the sinks have delivered so far.
    quint64 framesDelivered() const;

  signals:
    void frameArrived();

  private:
    struct Mailbox;
    VideoOutputKind kind_;
    std::shared_ptr<Mailbox> mailbox_;
};

}  // namespace reelvista::playback

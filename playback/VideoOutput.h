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

// One decoded picture: 32-bit RGB sharing the sample's memory, and its pixel aspect.
struct VideoFrame {
    QImage image;
    int parNumerator = 1;
    int parDenominator = 1;
    bool isNull() const { return image.isNull(); }
};

// Where a picture is shown in an area: kept to its display aspect and centred, black bars
// around it (the rule the DVD pointer mapping assumes).
QRect pictureRect(QSize area, QSize picture, int parNumerator = 1, int parDenominator = 1);

// Makes the video sink of the session and hands its pictures to the interface thread: the
// latest one is kept, and frameArrived() is emitted once until the window has taken it.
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

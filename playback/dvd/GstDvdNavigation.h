#pragma once

#include <QMutex>
#include <QTimer>

#include <gst/gst.h>

#include <functional>
#include <initializer_list>
#include <memory>

#include "playback/DvdNavigation.h"
#include "playback/dvd/DvdVolume.h"

namespace reelvista::playback::dvd {

// A DVD playing in a playbin through GStreamer's DVD source (rsndvdbin). All knowledge of
// that plugin's insides lives here: its source child "dvdsrc" (the first-play program, the
// stream events it sends down) and its demuxer child "dvddemux" (where a stream choice is
// sent). The disc asks for its own streams again at every cell; those requests are
// rewritten to the user's choice as they pass.
class GstDvdNavigation : public DvdNavigation {
  public:
    // chapterStarted runs on this thread with the chapter number, or 0 for a menu.
    GstDvdNavigation(GstElement* playbin, DvdVolume volume,
                     std::function<void(int chapter)> chapterStarted);
    ~GstDvdNavigation() override;
    GstDvdNavigation(const GstDvdNavigation&) = delete;
    GstDvdNavigation& operator=(const GstDvdNavigation&) = delete;

    // Bus messages of the pipeline (application and element messages); true when handled
    // here.
    bool handleBusMessage(GstMessage* message);

    bool inTitle() const { return title_ > 0; }
    int chapter() const { return chapter_; }
    qint64 titlePositionMs() const;
    bool pointerOverButton() const { return pointerOverButton_; }

    bool showRootMenu() override;
    bool nextChapter() override;
    bool previousChapter() override;
    bool fastForward() override;
    bool fastBackward() override;
    bool normalSpeed() override;
    void pointerMoved(QPoint windowPosition, QSize windowSize) override;
    void pointerClicked(QPoint windowPosition, QSize windowSize) override;
    qint64 titleLengthMs() const override;
    QList<DvdStreamInfo> audioStreams() const override;
    QList<DvdStreamInfo> subtitleStreams() const override;
    int currentAudio() const override;
    int currentSubtitle() const override;
    bool subtitlesOn() const override;
    bool selectAudio(int index) override;
    bool selectSubtitle(int index) override;
    bool setSubtitlesOn(bool on) override;

    // Shared with the streaming threads; outlives this object while a callback runs.
    struct Streams;
    // Events on their way to the pipeline, shared with the worker that sends them.
    struct EventQueue;

  private:
    static void onElementAdded(GstBin* bin, GstBin* sub, GstElement* element, gpointer data);
    void titleTag(const QString& title);
    bool seekChapter(int step);
    bool seekAtRate(double rate, GstSeekFlags flags, gint64 position);
    void rewindStep();
    std::optional<QPoint> picturePoint(QPoint windowPosition, QSize windowSize) const;
    bool sendToDemuxer(GstStructure* structure, bool flushFirst = false);
    void sendLater(std::initializer_list<GstEvent*> events);

    GstElement* playbin_;  // owned by the graph, which outlives this object
    DvdVolume volume_;
    std::function<void(int)> chapterStarted_;
    std::shared_ptr<Streams> streams_;
    std::shared_ptr<EventQueue> events_;
    gulong elementAddedHandler_ = 0;
    int title_ = 0;  // 0: a menu or nothing yet
    int chapter_ = 0;
    bool menuAnnounced_ = false;
    bool pointerOverButton_ = false;
    double rate_ = 1.0;
    QTimer rewind_;
};

}  // namespace reelvista::playback::dvd

#pragma once

#include <QTimer>

#include <gst/gst.h>

#include <functional>
#include <memory>
#include <optional>

#include "playback/core/BusObserver.h"
#include "playback/core/DvdNavigation.h"
#include "playback/core/PipelineCommands.h"
#include "playback/dvd/DvdStreamChoice.h"
#include "playback/dvd/DvdVolume.h"

namespace reelvista::playback::dvd {

// A DVD playing in a playbin through GStreamer's DVD source (rsndvdbin): its titles and
// chapters as the source names them, its menus and their buttons, chapter jumps and fast
// motion, and, through DvdStreamChoice, its audio and subtitle streams. Navigation events and
// seeks go to the pipeline's command worker in the order they were given, and what they need
// to know of the pipeline (where the title stands, the picture's size) is read there.
class GstDvdNavigation : public DvdNavigation, private BusMessageFilter {
  public:
    struct Context {
        GstElement* playbin;  // the graph's; outlives this object, as do the bus and commands
        BusObserver& bus;
        PipelineCommands& commands;
        std::function<void(int chapter)> chapterStarted;  // 0 for a menu
        std::function<void()> flushing;                   // a command flushes the pipeline
    };
    GstDvdNavigation(Context context, DvdVolume volume);
    ~GstDvdNavigation() override;
    GstDvdNavigation(const GstDvdNavigation&) = delete;
    GstDvdNavigation& operator=(const GstDvdNavigation&) = delete;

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

    // Where the source's title tags are probed; shared with the streaming threads.
    struct TagProbe;

  private:
    bool processBusMessage(GstMessage* message) override;
    static void onElementAdded(GstBin* bin, GstBin* sub, GstElement* element, gpointer data);
    void titleTag(const QString& title);
    bool seekChapter(int step);
    void seekFromHere(double rate, GstSeekFlags flags, gint64 back);
    void rewindStep();

    Context context_;
    DvdVolume volume_;
    DvdStreamChoice streams_;
    std::shared_ptr<TagProbe> tagProbe_;
    gulong elementAdded_ = 0;
    int title_ = 0;  // 0: a menu or nothing yet
    int chapter_ = 0;
    bool menuAnnounced_ = false;
    bool pointerOverButton_ = false;
    double rate_ = 1.0;
    mutable qint64 lastPositionMs_ = 0;  // as the pipeline last answered
    mutable qint64 lastLengthMs_ = 0;
    QTimer rewind_;
};

}  // namespace reelvista::playback::dvd

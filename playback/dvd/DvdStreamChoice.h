#pragma once

#include <gst/gst.h>

#include <functional>
#include <memory>

#include "playback/core/DvdNavigation.h"
#include "playback/dvd/DvdVolume.h"

namespace reelvista::playback::dvd {

// The audio and subtitle streams of a DVD in GStreamer's DVD source, and the user's choice
// between them. The source child "dvdsrc" announces the streams of each cell and asks for the
// disc's own choice at every cell; a probe on its output reads the announcements and rewrites
// those requests to the user's choice. A choice is carried out by the demuxer child
// "dvddemux", from a worker of its own: a serialized event waits for the streaming thread,
// which may sit in a paused sink.
class DvdStreamChoice {
  public:
    // Watches the playbin's children as they come. flushing: told when a choice flushes the
    // pipeline (on this thread).
    DvdStreamChoice(GstElement* playbin, std::function<void()> flushing);
    ~DvdStreamChoice();
    DvdStreamChoice(const DvdStreamChoice&) = delete;
    DvdStreamChoice& operator=(const DvdStreamChoice&) = delete;

    // The streams of the cell that plays, described by the volume's title set where it can;
    // none in a menu.
    QList<DvdStreamInfo> audioStreams(const DvdVolume& volume, int titleSet) const;
    QList<DvdStreamInfo> subtitleStreams() const;
    int currentAudio() const;
    int currentSubtitle() const;
    bool subtitlesOn() const;
    bool selectAudio(int index);
    bool selectSubtitle(int index);
    bool setSubtitlesOn(bool on);

    // Shared with the streaming threads; outlives this object while a callback runs.
    struct Streams;

  private:
    static void onElementAdded(GstBin* bin, GstBin* sub, GstElement* element, gpointer data);
    bool sendToDemuxer(GstStructure* structure, bool flushFirst);

    GstElement* playbin_;  // owned by the graph, which outlives this object
    std::function<void()> flushing_;
    std::shared_ptr<Streams> streams_;
    gulong elementAdded_ = 0;
};

}  // namespace reelvista::playback::dvd

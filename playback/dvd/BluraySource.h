#pragma once

#include <QString>

#include <gst/gst.h>

#include <atomic>
#include <memory>

#include "playback/GstHandles.h"
#include "playback/dvd/BlurayPlaylist.h"

namespace reelvista::playback::dvd {

// Plays a Blu-ray playlist in playbin: the playlist's clips, read through libbluray, go to an
// application source as one seekable byte stream that the transport stream demuxer takes
// through every clip boundary. The demuxer's own times restart after each byte seek and do not
// start at 0, so positions are measured from the first frame after each start or seek, at the
// playlist time libbluray gives for where the reading started; the duration is the playlist's.
class BluraySource {
  public:
    // Points playbin at the playlist of that path (an ".mpls" file); nothing, with the reason
    // in error, when the playlist cannot be played.
    static std::unique_ptr<BluraySource> prepare(GstElement* playbin, const QString& path,
                                                 QString* error);
    ~BluraySource();
    BluraySource(const BluraySource&) = delete;
    BluraySource& operator=(const BluraySource&) = delete;

    qint64 durationMs() const;
    // The first frame after a start or a seek is shown; pipelinePosition is the pipeline's
    // position then (nanoseconds).
    void settled(qint64 pipelinePosition);
    // The playlist time (ms) of a pipeline position (nanoseconds).
    qint64 positionMs(qint64 pipelinePosition) const;
    // Plays on from the entry point at or before a playlist time (ms).
    bool seek(qint64 ms);

    // What the source's callbacks share with this object: the playlist and where reading restarted.
    struct Feed;

  private:
    BluraySource(GstElement* playbin, std::shared_ptr<Feed> feed);
    static void onSourceSetup(GstElement* playbin, GstElement* source, gpointer feed);

    ElementPtr playbin_;
    std::shared_ptr<Feed> feed_;  // shared with the source, which may outlive this object
    gulong sourceSetup_ = 0;
    qint64 offset_ = 0;  // pipeline position of playlist time 0, in nanoseconds
};

}  // namespace reelvista::playback::dvd

#pragma once

#include <QString>

#include <gst/gst.h>

#include <atomic>
#include <memory>

#include "playback/core/MediaSource.h"
#include "playback/core/PlaybinAudioTracks.h"
#include "playback/dvd/BlurayPlaylist.h"

namespace reelvista::playback::dvd {

// Plays a Blu-ray playlist in playbin: the playlist's clips, read through libbluray, go to an
// application source as one seekable byte stream that the transport stream demuxer takes
// through every clip boundary. The demuxer's own times restart after each byte seek and do not
// start at 0, so positions are measured from the first frame after each start or seek, at the
// playlist time libbluray gives for where the reading started; the duration is the playlist's.
// The demuxer plays a byte stream at normal speed only, and seeks from entry point to entry
// point.
class BluraySource : public MediaSource {
  public:
    explicit BluraySource(const SourceContext& context);
    ~BluraySource() override;
    BluraySource(const BluraySource&) = delete;
    BluraySource& operator=(const BluraySource&) = delete;

    // The path of an ".mpls" file; false, with the reason in error, when the playlist cannot
    // be played.
    bool attach(const QString& path, QString* error) override;
    std::chrono::milliseconds prerollBound() const override;
    QString prerollTimeoutText() const override;
    QString stallText(qint64 positionMs) const override;
    // The first frame after a start or a seek is shown.
    void settled(qint64 pipelinePosition) override;
    std::optional<qint64> positionMs() const override;
    qint64 durationMs() const override;
    void reportPosition(SourceListener& listener, qint64 positionMs) const override;
    // To the entry point at or before the time.
    PipelineCommands::Command seekCommand(std::optional<qint64> positionMs,
                                          double rate) const override;
    bool rateChanges() const override { return false; }
    AudioTracks* audioTracks() override { return &tracks_; }

    // What the source's callbacks share with this object: the playlist and where reading
    // restarted.
    struct Feed;

  private:
    static void onSourceSetup(GstElement* playbin, GstElement* source, gpointer feed);

    SourceContext context_;
    PlaybinAudioTracks tracks_;
    std::shared_ptr<Feed> feed_;  // shared with the source, which may outlive this object
    gulong sourceSetup_ = 0;
    qint64 offset_ = 0;  // pipeline position of playlist time 0, in nanoseconds
};

}  // namespace reelvista::playback::dvd

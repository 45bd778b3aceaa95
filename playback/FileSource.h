#pragma once

#include <atomic>
#include <memory>

#include "playback/core/MediaSource.h"
#include "playback/core/PlaybinAudioTracks.h"

namespace reelvista::playback {

// A media file that playbin opens itself. MPEG program and transport streams carry the clock
// of their recording: their first timestamp (about half a second on the test clips) is taken
// as the item's start, and positions past the length are clamped.
class FileSource : public MediaSource {
  public:
    explicit FileSource(const SourceContext& context);
    ~FileSource() override;

    bool attach(const QString& path, QString* error) override;
    std::chrono::milliseconds prerollBound() const override;
    QString prerollTimeoutText() const override;
    QString stallText(qint64 positionMs) const override;
    void settled(qint64 pipelinePosition) override;
    std::optional<qint64> positionMs() const override;
    qint64 durationMs() const override;
    void reportPosition(SourceListener& listener, qint64 positionMs) const override;
    PipelineCommands::Command seekCommand(std::optional<qint64> positionMs,
                                          double rate) const override;
    AudioTracks* audioTracks() override { return &tracks_; }

    // Whether the item's demuxer is one whose timestamps do not start at 0; shared with the
    // streaming thread that adds it.
    struct Demuxers {
        std::atomic<bool> offsetTimestamps{false};
    };

  protected:
    const SourceContext& context() const { return context_; }

  private:
    static void onElementAdded(GstBin* bin, GstBin* sub, GstElement* element, gpointer data);

    SourceContext context_;
    PlaybinAudioTracks tracks_;
    std::shared_ptr<Demuxers> demuxers_ = std::make_shared<Demuxers>();
    gulong elementAdded_ = 0;
    bool startKnown_ = false;
    qint64 startOffset_ = 0;  // nanoseconds
};

}  // namespace reelvista::playback

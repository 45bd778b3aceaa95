#pragma once

#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "playback/KeyTempoFilter.h"
#include "playback/MediaGraph.h"
#include "playback/PreferredFactories.h"
#include "playback/VideoOutput.h"
#include "playback/balancer/GraphComponent.h"
#include "playback/core/BusObserver.h"
#include "playback/core/GstHandles.h"
#include "playback/core/KeyTempo.h"
#include "playback/core/MediaSource.h"
#include "playback/core/PipelineCommands.h"
#include "playback/core/PostBack.h"
#include "playback/core/StallWatch.h"

namespace reelvista::playback {

// Makers of the sinks a render uses; an empty maker picks the default (the pictures for the
// video window, the system's audio output). A pipeline the graph lets go stops on its worker,
// so its sinks may still call back for a moment; the graph's destructor waits for them.
struct GraphSinks {
    std::function<ElementPtr()> video;
    std::function<ElementPtr()> audio;
};

// The media graph on GStreamer's playbin. The current item is a MediaSource of its kind,
// which the graph asks for whatever differs between kinds. Its bus is watched by a
// BusObserver; the graph itself handles errors, the end of the media and the end of
// prerolling; its video output hands the pictures to the video window. Attached providers
// (the channel balancer) put their element in front of the audio sink of each pipeline the
// graph builds: at each activation, and for each item after the first, which gets a pipeline
// of its own.
//
// The interface thread never waits on the pipeline: state changes, seeks and the release go
// to the pipeline's command worker, and the graph answers from what it asked for. Only the
// graph's destructor waits, a few seconds at most, for its pipelines to be freed. A flush
// while the pipeline is paused just after another audio stream was chosen locks GStreamer up
// for good (the demuxer's flush waits on the paused sinks); such a flush, and any seek asked
// for meanwhile, waits until the item plays again.
class GstMediaGraph : public MediaGraph,
                      public GraphComponent,
                      private BusMessageFilter,
                      private SourceListener {
    Q_OBJECT
  public:
    explicit GstMediaGraph(GraphSinks sinks = {}, QObject* parent = nullptr);
    ~GstMediaGraph() override;

    // Where the default video sink's pictures go.
    VideoOutput& videoOutput() { return videoOutput_; }

    // Providers join each new pipeline, or at once while the graph is active, in front of
    // the audio sink; one removed while the graph is active stays in it, as it is, until
    // that pipeline is released.
    void insertProvider(FilterProvider& provider) override;
    void removeProvider(FilterProvider& provider) override;

    // Factories the autoplugger prefers, in this order, for the renders that follow.
    void addPreferredFactory(GstElementFactory* factory);
    void removePreferredFactory(GstElementFactory* factory);

    void setActive(bool active) override;
    bool active() const override { return playbin_ != nullptr; }
    void renderFile(const QString& path) override;
    bool play() override;
    bool pause() override;
    bool stop() override;
    GraphState state() const override;
    void setRate(double rate) override;
    double rate() const override { return rate_; }
    void clearGraph() override;
    std::optional<qint64> stopPosition() const override;
    bool seek(qint64 position) override;
    void setVolume(double volume) override;
    QString errorText() const override { return errorText_; }

    // The key and the tempo the items are heard in, from now on and for the items that
    // follow, until set again. The key element joins the sound's way only while they differ
    // from the song's own; once in a pipeline it stays there, passing the sound as it is,
    // until the pipeline goes. A MIDI song transposes its own notes. The tempo is a rate the
    // item plays at, as the speed steps are, and multiplies with them; kinds whose rate does
    // not change keep their tempo. The speed steps change the pitch with the speed as before.
    void setKeyTempo(const KeyTempo& keyTempo);
    const KeyTempo& keyTempo() const { return keyTempo_; }
    // The key element of the graph, for tests and benchmarks.
    const KeyTempoFilter& keyTempoFilter() const { return keyTempoFilter_; }
    AudioTracks* audioTracks() override;
    DvdNavigation* dvdNavigation() override;

    // Where the item is and how long it lasts, in milliseconds from its start (0 unknown);
    // while the pipeline's worker is busy, what the pipeline said last.
    qint64 positionMs() const;
    qint64 durationMs() const;

    // The pipeline and its bus, for tests and the parts that look at it directly; null while
    // the graph is inactive.
    GstElement* pipeline() const { return playbin_.get(); }
    BusObserver* busObserver() const { return bus_.get(); }
    // Commands handed to the pipeline's worker that have not finished yet.
    int pendingCommands() const { return commands_ ? commands_->pending() : 0; }

  private:
    bool processBusMessage(GstMessage* message) override;
    void itemPosition(qint64 positionMs, qint64 durationMs) override;
    void titlePosition(qint64 titlePositionMs) override;
    void chapterStarted(int chapter) override;
    void streamChosen() override;
    void flushing() override;

    void settle();
    void handleError(GstMessage* message);
    void reportRenderFailure(const QString& text);
    void renderStateChanged(quint64 ticket, GstStateChangeReturn result);
    void finishRender(bool rendered);
    void cancelRender();
    void stopPipeline();
    void requestState(GstState state, GraphState requested);
    void flush(std::optional<qint64> positionMs);
    void postFlush(std::optional<qint64> positionMs);
    bool pipelineAnswers() const;
    void poll();
    void reportBroken(const QString& text);
    void applyActive(bool active);
    void buildPipeline();
    void releasePipeline();
    ElementPtr makeAudioSink();
    void joinWhileActive(FilterProvider& provider);
    void releaseProviders();
    void syncKeyTempoFilter();
    void applyPitch();
    bool tempoApplies() const;
    double playingRate() const;

    GraphSinks sinks_;
    VideoOutput videoOutput_;
    PostBack postBack_{this};
    std::vector<FilterProvider*> providers_;
    std::vector<FilterProvider*> joined_;  // providers whose element the graph holds
    PreferredFactories preferred_;
    KeyTempoFilter keyTempoFilter_;
    KeyTempo keyTempo_;
    ElementPtr playbin_;
    ElementPtr audioBin_;        // the audio sink bin the providers join
    quint64 activation_ = 0;     // counts pipelines built and released
    bool pipelineUsed_ = false;  // an item was given to the pipeline
    gulong elementAdded_ = 0;
    std::unique_ptr<BusObserver> bus_;
    std::unique_ptr<PipelineCommands> commands_;
    std::unique_ptr<MediaSource> source_;  // the item of the last render
    struct Pipelines;                      // how many of the graph's pipelines still live
    std::shared_ptr<Pipelines> pipelines_;
    StallWatch watch_;
    GraphState requested_ = GraphState::NotInitialised;
    double rate_ = 1.0;
    double volume_ = 0.5;
    QString errorText_;
    bool rendering_ = false;    // a render waits for its first frame or first error
    bool rendered_ = false;     // the current item was rendered
    quint64 renderTicket_ = 0;  // a queued outcome of an older render is dropped
    bool errorReported_ = false;
    // A stream was chosen while the item did not play: its flush waits for play, and so does
    // a seek asked for meanwhile (to this place, or from where the item stands).
    bool flushWaitsForPlay_ = false;
    std::optional<qint64> waitingSeekMs_;
    mutable std::optional<qint64> lastPosition_;  // as last read from the pipeline
    mutable qint64 lastDurationMs_ = 0;
    QTimer prerollTimer_;
    QTimer DTrack1_;
};

}  // namespace reelvista::playback

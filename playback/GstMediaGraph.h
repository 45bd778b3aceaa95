#pragma once

#include <QTimer>

#include <atomic>
#include <functional>

#include <vector>

#include "playback/GstHandles.h"
#include "playback/MediaGraph.h"
#include "playback/balancer/GraphComponent.h"

class QEventLoop;

namespace reelvista::playback {

// Makers of the sinks a render uses; an empty maker picks the default (the window
// system's video sink, the system's audio output).
struct GraphSinks {
    std::function<ElementPtr()> video;
    std::function<ElementPtr()> audio;
};

// The media graph on GStreamer's playbin. Bus messages are taken from the streaming
// threads by a sync handler and handled on the interface thread through queued calls.
// Attached providers (the channel balancer) put their element in front of the audio sink
// at each activation.
class GstMediaGraph : public MediaGraph, public GraphComponent {
    Q_OBJECT
  public:
    explicit GstMediaGraph(GraphSinks sinks = {}, QObject* parent = nullptr);
    ~GstMediaGraph() override;

    // The native window the video is drawn into (0: none).
    void setVideoWindow(quintptr handle);
    // Redraws the video after the window was resized or uncovered.
    void expose();

    // Providers join at the next activation and leave at the next deactivation.
    void insertProvider(FilterProvider& provider) override;
    void removeProvider(FilterProvider& provider) override;

    void setMode(GraphMode mode) override { mode_ = mode; }
    GraphMode mode() const override { return mode_; }
    void setActive(bool active) override;
    bool active() const override { return playbin_ != nullptr; }
    bool renderFile(const QString& path) override;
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

    // Where the item is and how long it lasts, in milliseconds from its start (0 unknown).
    qint64 positionMs() const;
    qint64 durationMs() const;

    // The pipeline, for elements that drive it directly (stream selection, DVD control).
    GstElement* pipeline() const { return playbin_.get(); }

  private:
    enum class Preroll { Idle, Pending, Done, Failed };

    static GstBusSyncReply onBusMessage(GstBus* bus, GstMessage* message, gpointer self);
    static void onElementAdded(GstBin* bin, GstBin* sub, GstElement* element, gpointer self);
    void handleMessage(const SharedMessage& message, quint64 generation);
    void finishPreroll(Preroll result);
    bool requestState(GstState state, GraphState requested);
    std::optional<qint64> queryPosition() const;
    void poll();
    void applyActive(bool active);
    ElementPtr makeAudioSink();
    void releaseProviders();
    ElementPtr videoSink() const;

    GraphSinks sinks_;
    std::vector<FilterProvider*> providers_;
    std::vector<FilterProvider*> joined_;  // providers whose element the graph holds
    ElementPtr playbin_;
    GraphMode mode_ = GraphMode::Normal;
    GraphState requested_ = GraphState::NotInitialised;
    double rate_ = 1.0;
    double volume_ = 0.5;
    QString errorText_;
    Preroll preroll_ = Preroll::Idle;
    QEventLoop* prerollLoop_ = nullptr;
    int prerollTimeoutMs_ = 5000;
    bool errorReported_ = false;
    qint64 startOffset_ = 0;  // first timestamp of streams that do not start at 0
    std::atomic<bool> offsetStreams_{false};
    std::atomic<quintptr> windowHandle_{0};
    std::atomic<quint64> generation_{0};
    QTimer DTrack1_;
};

}  // namespace reelvista::playback

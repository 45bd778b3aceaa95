#pragma once

#include <QMutex>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "playback/BusObserver.h"
#include "playback/GstHandles.h"
#include "playback/MediaGraph.h"
#include "playback/VideoOutput.h"
#include "playback/balancer/GraphComponent.h"

namespace reelvista::playback {

class PlaybinAudioTracks;
namespace dvd {
class GstDvdNavigation;
class BluraySource;
}  // namespace dvd

// Makers of the sinks a render uses; an empty maker picks the default (the pictures for the
// video window, the system's audio output).
struct GraphSinks {
    std::function<ElementPtr()> video;
    std::function<ElementPtr()> audio;
};

// The media graph on GStreamer's playbin. Its bus is watched by a BusObserver; the graph
// itself handles errors, the end of the media and the end of prerolling; its video output
// hands the pictures to the video window. Attached providers (the channel balancer) put their
// element in front of the audio sink at each activation.
class GstMediaGraph : public MediaGraph, public GraphComponent, private BusMessageFilter {
    Q_OBJECT
  public:
    explicit GstMediaGraph(GraphSinks sinks = {}, QObject* parent = nullptr);
    ~GstMediaGraph() override;

    // Where the default video sink's pictures go.
    VideoOutput& videoOutput() { return videoOutput_; }

    // Providers join at each activation, or at once while the graph is active, in front of
    // the audio sink; one removed while the graph is active stays in it, as it is, until
    // the graph is released.
    void insertProvider(FilterProvider& provider) override;
    void removeProvider(FilterProvider& provider) override;

    // Factories the autoplugger prefers, in this order, for the renders that follow.
    void addPreferredFactory(GstElementFactory* factory);
    void removePreferredFactory(GstElementFactory* factory);

    void setMode(GraphMode mode) override { mode_ = mode; }
    GraphMode mode() const override { return mode_; }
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
    AudioTracks* audioTracks() override;
    DvdNavigation* dvdNavigation() override;

    // Where the item is and how long it lasts, in milliseconds from its start (0 unknown).
    qint64 positionMs() const;
    qint64 durationMs() const;

    // The pipeline and its bus, for the parts that drive it directly (stream selection,
    // DVD control); null while the graph is inactive.
    GstElement* pipeline() const { return playbin_.get(); }
    BusObserver* busObserver() const { return bus_.get(); }

  private:
    bool processBusMessage(GstMessage* message) override;
    static void onElementAdded(GstBin* bin, GstBin* sub, GstElement* element, gpointer self);
    static GValueArray* onAutoplugSort(GstElement* bin, GstPad* pad, GstCaps* caps,
                                       GValueArray* factories, gpointer self);

    void handleError(GstMessage* message);
    void reportRenderFailure(const QString& text);
    bool prepareDvd(const QString& path);
    void finishRender(bool rendered);
    void cancelRender();
    bool requestState(GstState state, GraphState requested);
    std::optional<qint64> queryPosition() const;
    void seekFromHere();
    void poll();
    void watchDvdStall(qint64 titlePositionMs);
    void applyActive(bool active);
    ElementPtr makeAudioSink();
    void joinWhileActive(FilterProvider& provider);
    void releaseProviders();

    GraphSinks sinks_;
    VideoOutput videoOutput_;
    std::vector<FilterProvider*> providers_;
    std::vector<FilterProvider*> joined_;  // providers whose element the graph holds
    QMutex preferredLock_;                 // the autoplugger reads them on streaming threads
    std::vector<GstObjectPtr<GstElementFactory>> preferred_;
    ElementPtr playbin_;
    ElementPtr audioBin_;     // the audio sink bin the providers join
    quint64 activation_ = 0;  // counts activations and releases
    std::unique_ptr<BusObserver> bus_;
    std::unique_ptr<PlaybinAudioTracks> audioTracks_;
    std::unique_ptr<dvd::GstDvdNavigation> dvd_;  // the DVD of the last render in DVD mode
    std::unique_ptr<dvd::BluraySource> bluray_;   // the Blu-ray playlist of the last render
    gulong sourceSetup_ = 0;                      // hands the DVD folder to the source
    qint64 lastDvdPositionMs_ = -1;
    int dvdStalledPolls_ = 0;
    GraphMode mode_ = GraphMode::Normal;
    GraphState requested_ = GraphState::NotInitialised;
    double rate_ = 1.0;
    double volume_ = 0.5;
    QString errorText_;
    bool rendering_ = false;    // a render waits for its first frame or first error
    bool rendered_ = false;     // the current item was rendered
    quint64 renderTicket_ = 0;  // a queued outcome of an older render is dropped
    bool errorReported_ = false;
    qint64 startOffset_ = 0;  // first timestamp of streams that do not start at 0
    std::atomic<bool> offsetStreams_{false};
    QTimer prerollTimer_;
    QTimer DTrack1_;
};

}  // namespace reelvista::playback

#include "playback/GstMediaGraph.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/LogCategories.h"
#include "playback/MediaSources.h"
#include "playback/balancer/AudioSinkBin.h"
#include "playback/core/AudioTracks.h"
#include "playback/core/MediaKind.h"

namespace reelvista::playback {

namespace {

constexpr int kPollIntervalMs = 1000;
// How long a flush waits, on the worker, for a state change asked for before it to finish.
constexpr GstClockTime kSettleWait = 2 * GST_SECOND;
// How long the graph, as it goes, waits for the workers to free its pipelines.
constexpr auto kReleaseWait = std::chrono::seconds(5);

ElementPtr makeElement(const char* factory) {
    return adoptFloating(gst_element_factory_make(factory, nullptr));
}

ElementPtr defaultAudioSink() {
    return makeElement("autoaudiosink");
}

}  // namespace

GstMediaGraph::GstMediaGraph(GraphSinks sinks, QObject* parent)
    : MediaGraph(parent), sinks_(std::move(sinks)), pipelines_(std::make_shared<Pipelines>()) {
    DTrack1_.setObjectName(QStringLiteral("DTrack1"));
    DTrack1_.setInterval(kPollIntervalMs);
    connect(&DTrack1_, &QTimer::timeout, this, &GstMediaGraph::poll);
    prerollTimer_.setSingleShot(true);
    connect(&prerollTimer_, &QTimer::timeout, this, [this] {
        if (!source_)
            return;
        qCDebug(lcGraph) << "no first picture within" << source_->prerollBound().count() << "ms";
        errorText_ = source_->prerollTimeoutText();
        finishRender(false);
    });
}

struct GstMediaGraph::Pipelines {
    std::mutex lock;
    std::condition_variable gone;
    int alive = 0;

    static void freed(gpointer data, GObject*) {
        const auto* shared = static_cast<std::shared_ptr<Pipelines>*>(data);
        {
            const std::lock_guard locked((*shared)->lock);
            --(*shared)->alive;
        }
        (*shared)->gone.notify_all();
        delete shared;
    }
};

GstMediaGraph::~GstMediaGraph() {
    postBack_.cut();
    if (active())
        applyActive(false);
    // The sinks call back into what the graph's owner holds (a window's picture box, a
    // test's probe), which goes after the graph: their pipelines go first. A worker that
    // never comes back holds the close up for a moment only.
    std::unique_lock locked(pipelines_->lock);
    pipelines_->gone.wait_for(locked, kReleaseWait, [this] { return pipelines_->alive == 0; });
}

void GstMediaGraph::insertProvider(FilterProvider& provider) {
    if (std::find(providers_.begin(), providers_.end(), &provider) != providers_.end())
        return;
    providers_.push_back(&provider);
    if (audioBin_)
        joinWhileActive(provider);
}

void GstMediaGraph::joinWhileActive(FilterProvider& provider) {
    provider.notify(FilterProvider::Notice::adding);
    GstElement* filter = provider.filter();
    if (!filter)
        return;
    joined_.push_back(&provider);
    // The element joins in front of the audio sink between two buffers; the outcome comes
    // back to this thread, unless the graph has been released meanwhile.
    joinRunningAudioSinkBin(
        audioBin_.get(), filter,
        [this, post = postBack_, &provider, generation = activation_](bool joined) {
            post.post([this, &provider, generation, joined] {
                if (generation != activation_ ||
                    std::find(joined_.begin(), joined_.end(), &provider) == joined_.end())
                    return;
                if (joined) {
                    provider.notify(FilterProvider::Notice::added);
                } else {
                    std::erase(joined_, &provider);
                    provider.notify(FilterProvider::Notice::removed);
                }
            });
        });
}

void GstMediaGraph::removeProvider(FilterProvider& provider) {
    std::erase(providers_, &provider);
    if (std::find(joined_.begin(), joined_.end(), &provider) == joined_.end())
        return;
    // Stopping its element alone inside a running pipeline could block: the element stays
    // where it is, held by the pipeline, until the graph is released.
    std::erase(joined_, &provider);
    provider.notify(FilterProvider::Notice::removed);
}

void GstMediaGraph::addPreferredFactory(GstElementFactory* factory) {
    preferred_.add(factory);
}

void GstMediaGraph::removePreferredFactory(GstElementFactory* factory) {
    preferred_.remove(factory);
}

void GstMediaGraph::releaseProviders() {
    for (FilterProvider* provider : joined_)
        provider->notify(FilterProvider::Notice::removed);
    joined_.clear();
}

ElementPtr GstMediaGraph::makeAudioSink() {
    ElementPtr sink = sinks_.audio ? sinks_.audio() : defaultAudioSink();
    ElementPtr bin = makeAudioSinkBin(sink.get());
    if (!bin)
        return sink;
    audioBin_ = newRef(bin.get());
    for (FilterProvider* provider : providers_) {
        provider->notify(FilterProvider::Notice::adding);
        GstElement* filter = provider->filter();
        if (!filter || !joinAudioSinkBin(bin.get(), filter))
            continue;
        joined_.push_back(provider);
        provider->notify(FilterProvider::Notice::added);
    }
    return bin;
}

void GstMediaGraph::setActive(bool active) {
    if (active == this->active())
        return;
    applyActive(active);
    if (active == this->active())
        emit activeChanged(active);
}

void GstMediaGraph::applyActive(bool active) {
    ++activation_;
    cancelRender();
    DTrack1_.stop();
    releasePipeline();
    requested_ = GraphState::NotInitialised;
    if (active)
        buildPipeline();
    else
        qCDebug(lcGraph) << "released";
}

void GstMediaGraph::releasePipeline() {
    if (!playbin_)
        return;
    source_.reset();
    bus_.reset();  // what the pipeline says from now on reaches no one
    g_signal_handler_disconnect(playbin_.get(), elementAdded_);
    // The pipeline stops, and its elements with it (the providers' too), on its worker after
    // what was asked of it before; then it is freed there.
    if (!sinks_.video)
        videoOutput_.releaseSink();  // while the sink still holds its last picture
    commands_.reset();
    audioBin_.reset();
    playbin_.reset();
    releaseProviders();
    pipelineUsed_ = false;
    flushWaitsForPlay_ = false;
    waitingSeekMs_.reset();
}

void GstMediaGraph::buildPipeline() {
    syncKeyTempoFilter();
    playbin_ = makeElement("playbin");
    if (!playbin_) {
        errorText_ = QStringLiteral("GStreamer playbin is not installed");
        qCWarning(lcGraph) << errorText_;
        return;
    }
    {
        const std::lock_guard locked(pipelines_->lock);
        ++pipelines_->alive;
    }
    g_object_weak_ref(G_OBJECT(playbin_.get()), &Pipelines::freed,
                      new std::shared_ptr<Pipelines>(pipelines_));
    ElementPtr video = sinks_.video ? sinks_.video() : videoOutput_.makeSink();
    ElementPtr audio = makeAudioSink();
    if (video)
        g_object_set(playbin_.get(), "video-sink", video.get(), nullptr);
    if (audio)
        g_object_set(playbin_.get(), "audio-sink", audio.get(), nullptr);
    g_object_set(playbin_.get(), "volume", volume_, nullptr);
    elementAdded_ = preferred_.watch(playbin_.get());
    bus_ = std::make_unique<BusObserver>(playbin_.get());
    bus_->installMessageFilter(*this, GST_MESSAGE_ERROR | GST_MESSAGE_EOS | GST_MESSAGE_ASYNC_DONE);
    commands_ = std::make_unique<PipelineCommands>(playbin_.get());
    requested_ = GraphState::Stopped;
    qCDebug(lcGraph) << "active";
}

bool GstMediaGraph::processBusMessage(GstMessage* message) {
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR:
            handleError(message);
            return false;
        case GST_MESSAGE_EOS:
            qCDebug(lcGraph) << "end of stream";
            DTrack1_.stop();
            emit graphComplete();
            return false;
        case GST_MESSAGE_ASYNC_DONE:
            if (GST_MESSAGE_SRC(message) != GST_OBJECT(playbin_.get()) || !source_)
                return false;
            settle();
            if (rendering_)
                finishRender(true);
            return false;
        default:
            return false;
    }
}

void GstMediaGraph::settle() {
    gint64 position = 0;
    if (pipelineAnswers() && gst_element_query_position(playbin_.get(), GST_FORMAT_TIME, &position))
        source_->settled(position);
}

void GstMediaGraph::handleError(GstMessage* message) {
    GError* raw = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &raw, &debug);
    const ErrorPtr error(raw);
    const QString text = QString::fromUtf8(error ? error->message : "");
    qCDebug(lcGraph) << "error:" << text << debug;
    g_free(debug);
    if (rendering_) {
        errorText_ = error && source_ ? source_->renderErrorText(*error) : text;
        finishRender(false);
        return;
    }
    reportBroken(text);
}

void GstMediaGraph::reportBroken(const QString& text) {
    // One item reports one error, however many elements fail after the first.
    if (errorReported_)
        return;
    errorReported_ = true;
    errorText_ = text;
    DTrack1_.stop();
    requested_ = GraphState::Stopped;
    emit streamErrorStopped();
}

void GstMediaGraph::cancelRender() {
    rendering_ = false;
    prerollTimer_.stop();
    ++renderTicket_;
    if (bus_)
        bus_->discardPending();
}

void GstMediaGraph::stopPipeline() {
    commands_->setState(GST_STATE_NULL);
    // What the old item says while it stops is stale too.
    commands_->post([discard = bus_->pendingDiscarder()](GstElement*) { discard(); });
    bus_->discardPending();
    flushWaitsForPlay_ = false;
    waitingSeekMs_.reset();
}

void GstMediaGraph::finishRender(bool rendered) {
    if (!rendering_)
        return;
    rendering_ = false;
    prerollTimer_.stop();
    if (rendered) {
        rendered_ = true;
        requested_ = GraphState::Paused;
        // Read now, while the pipeline answers: the length and the list stand while its
        // worker is busy (a seek asked while the first pause is carried out needs the length).
        durationMs();
        if (AudioTracks* tracks = source_ ? source_->audioTracks() : nullptr) {
            tracks->tracks();
            tracks->current();
        }
        // The item starts at the tempo in force, from where it stands.
        if (tempoApplies() && keyTempo_.tempoPercent != KeyTempo::kOwnTempo)
            postFlush(std::nullopt);
    } else {
        // The other elements' errors about the same file are not news, also those still on
        // their way from the bus: the failed render was the item's one report.
        errorReported_ = true;
        stopPipeline();
        requested_ = GraphState::Stopped;
    }
    // Always reported from the event loop, so the caller has finished its own step first.
    QMetaObject::invokeMethod(
        this,
        [this, rendered, ticket = renderTicket_] {
            if (ticket == renderTicket_)
                emit renderFinished(rendered);
        },
        Qt::QueuedConnection);
}

void GstMediaGraph::renderFile(const QString& path) {
    cancelRender();
    if (!active()) {
        setActive(true);
    } else if (pipelineUsed_) {
        // A pipeline that played is not given another item while its worker may still be
        // stopping it: the item gets a new one, and the old one goes as on a release.
        ++activation_;
        releasePipeline();
        buildPipeline();
    }
    rendered_ = false;
    errorReported_ = false;
    rate_ = 1.0;
    lastPosition_.reset();
    lastDurationMs_ = 0;
    rendering_ = true;
    if (!playbin_) {
        reportRenderFailure(errorText_);
        return;
    }
    pipelineUsed_ = true;
    errorText_.clear();
    const MediaKind kind = mediaKindOf(path);
    source_ = makeMediaSource(kind, {playbin_.get(), *bus_, *commands_, *this});
    if (QString error; !source_->attach(path, &error)) {
        source_.reset();
        reportRenderFailure(error);
        return;
    }
    if (source_->pictureScaling() == PictureScaling::Sharp)
        scaleSharply(playbin_.get());
    applyPitch();
    qCDebug(lcGraph) << "render" << kindName(kind) << path;
    commands_->setState(GST_STATE_PAUSED, [this, post = postBack_,
                                           ticket = renderTicket_](GstStateChangeReturn result) {
        post.post([this, ticket, result] { renderStateChanged(ticket, result); });
    });
    prerollTimer_.start(source_->prerollBound());
}

void GstMediaGraph::renderStateChanged(quint64 ticket, GstStateChangeReturn result) {
    if (ticket != renderTicket_ || !rendering_)
        return;
    if (result == GST_STATE_CHANGE_FAILURE) {
        // The error message that says why comes first, when there is one.
        if (errorText_.isEmpty())
            errorText_ = QStringLiteral("cannot play the file");
        finishRender(false);
    } else if (result == GST_STATE_CHANGE_SUCCESS || result == GST_STATE_CHANGE_NO_PREROLL) {
        settle();
        finishRender(true);
    }
    // Otherwise the first frame or the first error ends the render.
}

void GstMediaGraph::reportRenderFailure(const QString& text) {
    // Reported like any failed render, from the event loop; errorText() says why.
    errorText_ = text;
    QMetaObject::invokeMethod(
        this,
        [this, ticket = renderTicket_] {
            if (ticket == renderTicket_ && rendering_) {
                rendering_ = false;
                emit renderFinished(false);
            }
        },
        Qt::QueuedConnection);
}

void GstMediaGraph::requestState(GstState state, GraphState requested) {
    qCDebug(lcGraph) << "state asked" << gst_element_state_get_name(state);
    commands_->setState(state);
    requested_ = requested;
    if (requested == GraphState::Playing) {
        watch_.restart();
        DTrack1_.start();
    } else {
        DTrack1_.stop();
    }
}

bool GstMediaGraph::play() {
    if (!playbin_)
        return false;
    const bool fromStop = requested_ == GraphState::Stopped && rendered_;
    requestState(GST_STATE_PLAYING, GraphState::Playing);
    // Started again after a stop, the item plays from its start at the tempo in force.
    if (fromStop && source_ && tempoApplies() && keyTempo_.tempoPercent != KeyTempo::kOwnTempo) {
        flushWaitsForPlay_ = false;
        waitingSeekMs_.reset();
        postFlush(std::nullopt);
        return true;
    }
    if (flushWaitsForPlay_ && source_) {
        flushWaitsForPlay_ = false;
        // Sent once the pipeline plays: the chosen stream is heard at once.
        postFlush(waitingSeekMs_);
        waitingSeekMs_.reset();
    }
    return true;
}

bool GstMediaGraph::pause() {
    if (!playbin_)
        return false;
    requestState(GST_STATE_PAUSED, GraphState::Paused);
    return true;
}

bool GstMediaGraph::stop() {
    // Stopped keeps the item and starts it again from its beginning.
    if (!playbin_)
        return false;
    requestState(GST_STATE_READY, GraphState::Stopped);
    rate_ = 1.0;
    applyPitch();
    flushWaitsForPlay_ = false;
    waitingSeekMs_.reset();
    return true;
}

GraphState GstMediaGraph::state() const {
    return active() ? requested_ : GraphState::NotInitialised;
}

void GstMediaGraph::flush(std::optional<qint64> positionMs) {
    if (flushWaitsForPlay_) {
        if (positionMs)
            waitingSeekMs_ = positionMs;
        return;
    }
    postFlush(positionMs);
}

void GstMediaGraph::postFlush(std::optional<qint64> positionMs) {
    qCDebug(lcGraph) << "flush at" << (positionMs ? *positionMs : -1) << "ms";
    // A state change asked for just before (play after a stream choice) is finished first.
    commands_->post([seek = source_->seekCommand(positionMs, playingRate())](GstElement* pipeline) {
        gst_element_get_state(pipeline, nullptr, nullptr, kSettleWait);
        seek(pipeline);
    });
    watch_.restart();
}

void GstMediaGraph::setRate(double rate) {
    if (rate == rate_ || !source_ || !source_->rateChanges())
        return;
    rate_ = rate;
    applyPitch();
    if (!playbin_ || requested_ == GraphState::Stopped)
        return;
    // A flushing seek from where the item is: the rate then holds exactly.
    flush(std::nullopt);
}

void GstMediaGraph::setKeyTempo(const KeyTempo& keyTempo) {
    const bool tempoChanged = keyTempo.tempoPercent != keyTempo_.tempoPercent;
    keyTempo_ = keyTempo;
    syncKeyTempoFilter();
    applyPitch();
    if (tempoChanged && rendered_ && source_ && tempoApplies() &&
        requested_ != GraphState::Stopped && playbin_)
        flush(std::nullopt);
}

void GstMediaGraph::syncKeyTempoFilter() {
    const bool wanted = !keyTempo_.original();
    const bool listed =
        std::find(providers_.begin(), providers_.end(), &keyTempoFilter_) != providers_.end();
    if (wanted && !listed) {
        insertProvider(keyTempoFilter_);
    } else if (!wanted && listed &&
               std::find(joined_.begin(), joined_.end(), &keyTempoFilter_) == joined_.end()) {
        // Off the list for the pipelines to come; one that holds it keeps it.
        removeProvider(keyTempoFilter_);
    }
}

void GstMediaGraph::applyPitch() {
    // A MIDI song moves its own notes: exact, and free.
    const bool ownNotes = source_ && source_->transpose(keyTempo_.semitones);
    const double key = ownNotes ? 1.0 : keyTempo_.pitchFactor();
    // The element plays any rate at the song's pitch: a speed step's change of pitch is
    // put back.
    keyTempoFilter_.setPitch(key * rate_);
}

bool GstMediaGraph::tempoApplies() const {
    return source_ && source_->rateChanges();
}

double GstMediaGraph::playingRate() const {
    return tempoApplies() ? rate_ * keyTempo_.tempoFactor() : rate_;
}

bool GstMediaGraph::seek(qint64 position) {
    if (!playbin_ || !source_)
        return false;
    flush(position / 10'000);
    return true;
}

void GstMediaGraph::streamChosen() {
    if (!playbin_ || !source_)
        return;
    if (requested_ == GraphState::Playing) {
        flush(std::nullopt);
        return;
    }
    // A flush now would lock the paused pipeline up: it waits for play.
    qCDebug(lcGraph) << "stream chosen while not playing: the flush waits for play";
    flushWaitsForPlay_ = true;
}

void GstMediaGraph::flushing() {
    watch_.restart();
}

void GstMediaGraph::clearGraph() {
    DTrack1_.stop();
    cancelRender();
    rendered_ = false;
    if (!playbin_)
        return;
    stopPipeline();
    source_.reset();
    requested_ = GraphState::Stopped;
}

DvdNavigation* GstMediaGraph::dvdNavigation() {
    return rendered_ && source_ ? source_->dvdNavigation() : nullptr;
}

AudioTracks* GstMediaGraph::audioTracks() {
    return rendered_ && source_ ? source_->audioTracks() : nullptr;
}

std::optional<qint64> GstMediaGraph::stopPosition() const {
    const qint64 duration = durationMs();
    if (duration <= 0)
        return std::nullopt;
    return duration * 10'000;
}

void GstMediaGraph::setVolume(double volume) {
    volume_ = qBound(0.0, volume, 1.0);
    if (playbin_)
        g_object_set(playbin_.get(), "volume", volume_, nullptr);
}

bool GstMediaGraph::pipelineAnswers() const {
    // While the worker changes the pipeline's state, playbin holds its lock for as long as a
    // source takes to open (a share that hangs, a disc spinning up), and a query would wait
    // that long: the last answers stand until the worker is idle again.
    return playbin_ && source_ && commands_->idle();
}

qint64 GstMediaGraph::durationMs() const {
    if (pipelineAnswers())
        lastDurationMs_ = source_->durationMs();
    return source_ ? lastDurationMs_ : 0;
}

qint64 GstMediaGraph::positionMs() const {
    if (pipelineAnswers())
        lastPosition_ = source_->positionMs();
    return source_ ? lastPosition_.value_or(0) : 0;
}

void GstMediaGraph::poll() {
    if (!source_)
        return;
    // A worker that never comes back leaves the item standing where it was last seen.
    const bool answers = pipelineAnswers();
    if (answers) {
        lastPosition_ = source_->positionMs();
        // Known for a seek asked while the worker is busy (the bar let go during a pause).
        lastDurationMs_ = source_->durationMs();
    }
    if (watch_.poll(lastPosition_)) {
        reportBroken(source_->stallText(*lastPosition_));
        return;
    }
    if (answers && lastPosition_)
        source_->reportPosition(*this, *lastPosition_);
}

void GstMediaGraph::itemPosition(qint64 positionMs, qint64 durationMs) {
    emit positionPolled(positionMs, durationMs);
}

void GstMediaGraph::titlePosition(qint64 titlePositionMs) {
    emit dvdCurrentTime(titlePositionMs);
}

void GstMediaGraph::chapterStarted(int chapter) {
    emit dvdChapterStarted(chapter);
}

}  // namespace reelvista::playback

#include "playback/GstMediaGraph.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

#include "platform/LogCategories.h"
#include "playback/PlaybinAudioTracks.h"
#include "playback/balancer/AudioSinkBin.h"
#include "playback/dvd/BluraySource.h"
#include "playback/dvd/DvdRenderErrors.h"
#include "playback/dvd/DvdVolume.h"
#include "playback/dvd/GstDvdNavigation.h"

namespace reelvista::playback {

namespace {

constexpr int kPollIntervalMs = 1000;
constexpr int kPrerollTimeoutMs = 5000;
// A disc in a drive may take a while to spin up; a DVD that has not shown its first
// picture by then never will.
constexpr int kDvdPrerollTimeoutMs = 20000;
constexpr int kDvdStallPolls = 6;

ElementPtr makeElement(const char* factory) {
    return adoptFloating(gst_element_factory_make(factory, nullptr));
}

ElementPtr defaultAudioSink() {
    return makeElement("autoaudiosink");
}

bool hasFactoryName(GstElement* element, const char* wanted) {
    GstElementFactory* factory = gst_element_get_factory(element);
    return factory && g_str_equal(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), wanted);
}

// Demuxers whose timestamps start where the recording started rather than at 0.
bool startsWithOffset(GstElement* element) {
    return hasFactoryName(element, "mpegpsdemux") || hasFactoryName(element, "tsdemux");
}

}  // namespace

GstMediaGraph::GstMediaGraph(GraphSinks sinks, QObject* parent)
    : MediaGraph(parent), sinks_(std::move(sinks)) {
    DTrack1_.setObjectName(QStringLiteral("DTrack1"));
    DTrack1_.setInterval(kPollIntervalMs);
    connect(&DTrack1_, &QTimer::timeout, this, &GstMediaGraph::poll);
    prerollTimer_.setSingleShot(true);
    // A preroll that takes longer goes on in the background; its errors then arrive as
    // stream errors.
    connect(&prerollTimer_, &QTimer::timeout, this, [this] {
        if (mode_ == GraphMode::Dvd) {
            errorText_ = dvd::decodersMissingText();
            finishRender(false);
        } else {
            finishRender(true);
        }
    });
}

GstMediaGraph::~GstMediaGraph() {
    if (active())
        applyActive(false);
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
        audioBin_.get(), filter, [this, &provider, generation = activation_](bool joined) {
            QMetaObject::invokeMethod(
                this,
                [this, &provider, generation, joined] {
                    if (generation != activation_ ||
                        std::find(joined_.begin(), joined_.end(), &provider) == joined_.end())
                        return;
                    if (joined) {
                        provider.notify(FilterProvider::Notice::added);
                    } else {
                        std::erase(joined_, &provider);
                        provider.notify(FilterProvider::Notice::removed);
                    }
                },
                Qt::QueuedConnection);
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
    const QMutexLocker lock(&preferredLock_);
    for (const auto& preferred : preferred_)
        if (preferred.get() == factory)
            return;
    preferred_.push_back(newRef(factory));
}

void GstMediaGraph::removePreferredFactory(GstElementFactory* factory) {
    const QMutexLocker lock(&preferredLock_);
    std::erase_if(preferred_, [&](const auto& preferred) { return preferred.get() == factory; });
}

GValueArray* GstMediaGraph::onAutoplugSort(GstElement*, GstPad*, GstCaps*, GValueArray* factories,
                                           gpointer self) {
    auto* graph = static_cast<GstMediaGraph*>(self);
    const QMutexLocker lock(&graph->preferredLock_);
    if (graph->preferred_.empty())
        return nullptr;  // the default order
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GValueArray* sorted = g_value_array_new(factories->n_values);
    for (const auto& preferred : graph->preferred_) {
        for (guint i = 0; i < factories->n_values; ++i) {
            GValue* value = g_value_array_get_nth(factories, i);
            if (g_value_get_object(value) == preferred.get())
                g_value_array_append(sorted, value);
        }
    }
    for (guint i = 0; i < factories->n_values; ++i) {
        GValue* value = g_value_array_get_nth(factories, i);
        const bool isPreferred = std::any_of(
            graph->preferred_.begin(), graph->preferred_.end(),
            [&](const auto& preferred) { return g_value_get_object(value) == preferred.get(); });
        if (!isPreferred)
            g_value_array_append(sorted, value);
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    return sorted;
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
    if (!active) {
        // The whole pipeline stops first: a provider stopping its element alone would wait
        // on a streaming thread that waits for the pipeline.
        gst_element_set_state(playbin_.get(), GST_STATE_NULL);
        for (FilterProvider* provider : joined_)
            provider->notify(FilterProvider::Notice::removing);
        audioTracks_.reset();
        dvd_.reset();
        bluray_.reset();
        sourceSetup_ = 0;
        bus_.reset();
        audioBin_.reset();
        playbin_.reset();
        releaseProviders();
        requested_ = GraphState::NotInitialised;
        qCDebug(lcGraph) << "released";
        return;
    }
    playbin_ = makeElement("playbin");
    if (!playbin_) {
        errorText_ = QStringLiteral("GStreamer playbin is not installed");
        qCWarning(lcGraph) << errorText_;
        return;
    }
    ElementPtr video = sinks_.video ? sinks_.video() : videoOutput_.makeSink();
    ElementPtr audio = makeAudioSink();
    if (video)
        g_object_set(playbin_.get(), "video-sink", video.get(), nullptr);
    if (audio)
        g_object_set(playbin_.get(), "audio-sink", audio.get(), nullptr);
    g_object_set(playbin_.get(), "volume", volume_, nullptr);
    g_signal_connect(playbin_.get(), "deep-element-added", G_CALLBACK(onElementAdded), this);
    bus_ = std::make_unique<BusObserver>(playbin_.get());
    bus_->installMessageFilter(*this, GST_MESSAGE_ERROR | GST_MESSAGE_EOS | GST_MESSAGE_ASYNC_DONE |
                                          GST_MESSAGE_APPLICATION | GST_MESSAGE_ELEMENT);
    audioTracks_ = std::make_unique<PlaybinAudioTracks>(playbin_.get(), [this] { seekFromHere(); });
    requested_ = GraphState::Stopped;
    qCDebug(lcGraph) << "active";
}

void GstMediaGraph::onElementAdded(GstBin*, GstBin*, GstElement* element, gpointer self) {
    if (startsWithOffset(element))
        static_cast<GstMediaGraph*>(self)->offsetStreams_ = true;
    // The autoplugger of each source asks here in which order to try the factories.
    if (hasFactoryName(element, "uridecodebin"))
        g_signal_connect(element, "autoplug-sort", G_CALLBACK(onAutoplugSort), self);
}

bool GstMediaGraph::processBusMessage(GstMessage* message) {
    if (dvd_ && dvd_->handleBusMessage(message))
        return true;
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
            if (bluray_ && GST_MESSAGE_SRC(message) == GST_OBJECT(playbin_.get()))
                bluray_->settled(queryPosition().value_or(0));
            if (rendering_ && GST_MESSAGE_SRC(message) == GST_OBJECT(playbin_.get()))
                finishRender(true);
            return false;
        default:
            return false;
    }
}

void GstMediaGraph::handleError(GstMessage* message) {
    GError* raw = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &raw, &debug);
    ErrorPtr error(raw);
    const QString text = QString::fromUtf8(error ? error->message : "");
    qCDebug(lcGraph) << "error:" << text << debug;
    g_free(debug);
    if (rendering_) {
        errorText_ = text;
        if (mode_ == GraphMode::Dvd)
            errorText_ = error && error->domain == GST_CORE_ERROR &&
                                 error->code == GST_CORE_ERROR_MISSING_PLUGIN
                             ? dvd::decodersMissingText()
                             : dvd::renderFailText();
        finishRender(false);
        return;
    }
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

void GstMediaGraph::finishRender(bool rendered) {
    if (!rendering_)
        return;
    rendering_ = false;
    prerollTimer_.stop();
    if (rendered) {
        if (offsetStreams_) {
            gint64 first = 0;
            if (gst_element_query_position(playbin_.get(), GST_FORMAT_TIME, &first) && first > 0)
                startOffset_ = first;
        }
        rendered_ = true;
        requested_ = GraphState::Paused;
    } else {
        gst_element_set_state(playbin_.get(), GST_STATE_NULL);
        // The other elements' errors about the same file are not news.
        bus_->discardPending();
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
    if (!active())
        setActive(true);
    cancelRender();
    rendered_ = false;
    errorReported_ = false;
    lastDvdPositionMs_ = -1;
    dvdStalledPolls_ = 0;
    startOffset_ = 0;
    offsetStreams_ = false;
    rate_ = 1.0;
    rendering_ = true;
    if (!playbin_) {
        reportRenderFailure(errorText_);
        return;
    }
    gst_element_set_state(playbin_.get(), GST_STATE_NULL);
    bus_->discardPending();  // messages of the previous item are stale now
    dvd_.reset();
    bluray_.reset();
    errorText_.clear();
    if (mode_ == GraphMode::Dvd) {
        if (!prepareDvd(path))
            return;
    } else if (dvd::BlurayPlaylist::isPlaylistPath(path)) {
        QString error;
        bluray_ = dvd::BluraySource::prepare(playbin_.get(), path, &error);
        if (!bluray_) {
            reportRenderFailure(error);
            return;
        }
    } else {
        const QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
        g_object_set(playbin_.get(), "uri", uri.constData(), nullptr);
    }
    qCDebug(lcGraph) << "render" << path;

    const GstStateChangeReturn result = gst_element_set_state(playbin_.get(), GST_STATE_PAUSED);
    if (result == GST_STATE_CHANGE_FAILURE) {
        if (errorText_.isEmpty())
            errorText_ = QStringLiteral("cannot play %1").arg(path);
        finishRender(false);
    } else if (result == GST_STATE_CHANGE_SUCCESS || result == GST_STATE_CHANGE_NO_PREROLL) {
        finishRender(true);
    } else {
        // Waits for the first frame or the first error.
        prerollTimer_.start(mode_ == GraphMode::Dvd ? kDvdPrerollTimeoutMs : kPrerollTimeoutMs);
    }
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

bool GstMediaGraph::prepareDvd(const QString& path) {
    const QString folder = dvd::dvdFolderOf(path);
    std::optional<dvd::DvdVolume> volume = dvd::DvdVolume::read(folder);
    if (!volume) {
        qCDebug(lcGraph) << "no DVD in" << folder;
        reportRenderFailure(dvd::volumeInvalidText());
        return false;
    }
    dvd_ = std::make_unique<dvd::GstDvdNavigation>(
        playbin_.get(), std::move(*volume),
        [this](int chapter) { emit dvdChapterStarted(chapter); });
    // The folder goes to the source as it is; a URI would have to escape it.
    g_object_set(playbin_.get(), "uri", "dvd://", nullptr);
    if (sourceSetup_)
        g_signal_handler_disconnect(playbin_.get(), sourceSetup_);
    sourceSetup_ = g_signal_connect_data(
        playbin_.get(), "source-setup",
        G_CALLBACK(+[](GstElement*, GstElement* source, gpointer data) {
            if (g_object_class_find_property(G_OBJECT_GET_CLASS(source), "device"))
                g_object_set(source, "device", static_cast<const char*>(data), nullptr);
        }),
        g_strdup(QFile::encodeName(folder).constData()),
        [](gpointer data, GClosure*) { g_free(data); }, GConnectFlags(0));
    return true;
}

bool GstMediaGraph::requestState(GstState state, GraphState requested) {
    if (!playbin_)
        return false;
    if (gst_element_set_state(playbin_.get(), state) == GST_STATE_CHANGE_FAILURE)
        return false;
    requested_ = requested;
    if (requested == GraphState::Playing)
        DTrack1_.start();
    else
        DTrack1_.stop();
    return true;
}

bool GstMediaGraph::play() {
    return requestState(GST_STATE_PLAYING, GraphState::Playing);
}
bool GstMediaGraph::pause() {
    return requestState(GST_STATE_PAUSED, GraphState::Paused);
}

bool GstMediaGraph::stop() {
    // Stopped keeps the item and starts it again from its beginning.
    if (!requestState(GST_STATE_READY, GraphState::Stopped))
        return false;
    rate_ = 1.0;
    return true;
}

GraphState GstMediaGraph::state() const {
    return active() ? requested_ : GraphState::NotInitialised;
}

std::optional<qint64> GstMediaGraph::queryPosition() const {
    gint64 position = 0;
    if (!playbin_ || !gst_element_query_position(playbin_.get(), GST_FORMAT_TIME, &position))
        return std::nullopt;
    return position;
}

void GstMediaGraph::setRate(double rate) {
    // The transport stream demuxer plays a byte stream at normal speed only.
    if (rate == rate_ || bluray_)
        return;
    rate_ = rate;
    if (!playbin_ || requested_ == GraphState::Stopped)
        return;
    // A flushing seek from where the item is: the rate then holds exactly.
    seekFromHere();
}

void GstMediaGraph::clearGraph() {
    DTrack1_.stop();
    cancelRender();
    rendered_ = false;
    if (!playbin_)
        return;
    gst_element_set_state(playbin_.get(), GST_STATE_NULL);
    dvd_.reset();
    bluray_.reset();
    requested_ = GraphState::Stopped;
}

DvdNavigation* GstMediaGraph::dvdNavigation() {
    return rendered_ && mode_ == GraphMode::Dvd ? dvd_.get() : nullptr;
}

AudioTracks* GstMediaGraph::audioTracks() {
    return rendered_ && mode_ == GraphMode::Normal ? audioTracks_.get() : nullptr;
}

void GstMediaGraph::seekFromHere() {
    // The demuxer cannot seek a playlist by time: it plays on from the nearest entry point.
    if (bluray_) {
        bluray_->seek(positionMs());
        return;
    }
    if (const auto position = queryPosition())
        gst_element_seek(playbin_.get(), rate_, GST_FORMAT_TIME,
                         GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                         GST_SEEK_TYPE_SET, *position, GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE);
}

std::optional<qint64> GstMediaGraph::stopPosition() const {
    if (bluray_)
        return bluray_->durationMs() * 10'000;
    gint64 duration = 0;
    if (!playbin_ || !gst_element_query_duration(playbin_.get(), GST_FORMAT_TIME, &duration) ||
        duration <= 0)
        return std::nullopt;
    return duration / 100;
}

bool GstMediaGraph::seek(qint64 position) {
    if (!playbin_)
        return false;
    if (bluray_)
        return bluray_->seek(position / 10'000);
    return gst_element_seek(playbin_.get(), rate_, GST_FORMAT_TIME,
                            GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                            GST_SEEK_TYPE_SET, position * 100 + startOffset_, GST_SEEK_TYPE_NONE,
                            GST_CLOCK_TIME_NONE);
}

void GstMediaGraph::setVolume(double volume) {
    volume_ = qBound(0.0, volume, 1.0);
    if (playbin_)
        g_object_set(playbin_.get(), "volume", volume_, nullptr);
}

qint64 GstMediaGraph::durationMs() const {
    if (bluray_)
        return bluray_->durationMs();
    gint64 duration = 0;
    if (!playbin_ || !gst_element_query_duration(playbin_.get(), GST_FORMAT_TIME, &duration))
        return 0;
    return qMax<gint64>(0, duration) / GST_MSECOND;
}

qint64 GstMediaGraph::positionMs() const {
    if (bluray_)
        return bluray_->positionMs(queryPosition().value_or(0));
    const qint64 position = qMax<qint64>(0, queryPosition().value_or(0) - startOffset_);
    const qint64 duration = durationMs();
    const qint64 ms = position / GST_MSECOND;
    return duration > 0 ? qMin(ms, duration) : ms;
}

void GstMediaGraph::watchDvdStall(qint64 titlePositionMs) {
    // The DVD source cannot decode some streams (MPEG-1 Layer II audio) and then stands
    // still without a word: a title that does not move while playing counts as broken.
    if (titlePositionMs != lastDvdPositionMs_ || requested_ != GraphState::Playing) {
        lastDvdPositionMs_ = titlePositionMs;
        dvdStalledPolls_ = 0;
        return;
    }
    if (++dvdStalledPolls_ < kDvdStallPolls || errorReported_)
        return;
    qCDebug(lcGraph) << "DVD title stands still at" << titlePositionMs << "ms";
    errorReported_ = true;
    errorText_ = dvd::decodersMissingText();
    DTrack1_.stop();
    requested_ = GraphState::Stopped;
    emit streamErrorStopped();
}

void GstMediaGraph::poll() {
    if (!playbin_)
        return;
    if (mode_ == GraphMode::Dvd) {
        if (dvd_ && dvd_->inTitle()) {
            const qint64 position = dvd_->titlePositionMs();
            watchDvdStall(position);
            emit dvdCurrentTime(position);
        }
        return;
    }
    emit positionPolled(positionMs(), durationMs());
}

}  // namespace reelvista::playback

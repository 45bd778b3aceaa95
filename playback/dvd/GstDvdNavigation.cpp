#include "playback/dvd/GstDvdNavigation.h"

#include <QRegularExpression>

#include <gst/video/navigation.h>

#include <deque>
#include <memory>

#include "platform/LogCategories.h"
#include "playback/GstHandles.h"
#include "playback/dvd/PictureMapping.h"
#include "playback/dvd/StreamCaptions.h"

namespace reelvista::playback::dvd {

namespace {

constexpr int kRewindStepMs = 125;
constexpr gint64 kRewindJump = GST_SECOND;
constexpr double kFastRate = 8.0;
constexpr int kStreamMask = 0x3f;
const char* const kDvdEvent = "application/x-gst-dvd";
const char* const kTitleMessage = "reelvista-dvd-title";

QString eventKind(const GstStructure* structure) {
    if (!structure || !gst_structure_has_name(structure, kDvdEvent))
        return {};
    return QString::fromLatin1(gst_structure_get_string(structure, "event"));
}

int intField(const GstStructure* structure, const char* name, int fallback) {
    int value = fallback;
    gst_structure_get_int(structure, name, &value);
    return value;
}

}  // namespace

struct GstDvdNavigation::EventQueue {
    QMutex lock;
    std::deque<GstEvent*> pending;
    bool draining = false;  // a worker sends what is pending

    ~EventQueue() {
        for (GstEvent* event : pending)
            gst_event_unref(event);
    }
};

struct GstDvdNavigation::Streams {
    QMutex lock;
    GstElement* demuxer = nullptr;  // a reference, taken when the demuxer joined
    GstPad* sourcePad = nullptr;    // a reference; carries the probe
    gulong probe = 0;
    bool menu = true;
    QList<int> audioFormats;  // as the IFO codes them
    QStringList audioLanguages;
    QStringList subtitleLanguages;
    int wantedAudio = -1;
    int wantedSubtitle = -1;
    std::optional<bool> wantedOn;
    int currentAudio = 0;
    int currentSubtitle = 0;
    bool subtitlesOn = false;

    ~Streams() {
        if (demuxer)
            gst_object_unref(demuxer);
        if (sourcePad)
            gst_object_unref(sourcePad);
    }

    void readLanguages(const GstStructure* structure) {
        audioFormats.clear();
        audioLanguages.clear();
        subtitleLanguages.clear();
        menu = false;
        for (int i = 0;; ++i) {
            const QByteArray format = QByteArray("audio-") + QByteArray::number(i) + "-format";
            int code = 0;
            if (!gst_structure_get_int(structure, format.constData(), &code))
                break;
            audioFormats << code;
            const QByteArray language = QByteArray("audio-") + QByteArray::number(i) + "-language";
            audioLanguages << QString::fromLatin1(
                gst_structure_get_string(structure, language.constData()));
        }
        for (int i = 0;; ++i) {
            const QByteArray stream = QByteArray("subpicture-") + QByteArray::number(i) + "-stream";
            if (!gst_structure_has_field(structure, stream.constData()))
                break;
            const QByteArray language =
                QByteArray("subpicture-") + QByteArray::number(i) + "-language";
            const QString text =
                QString::fromLatin1(gst_structure_get_string(structure, language.constData()));
            // The highlights of menu buttons come as a subpicture stream named so.
            if (text == QLatin1String("MENU"))
                menu = true;
            subtitleLanguages << text;
        }
    }

    // Returns a replacement for the event, or null to let it pass as it is.
    GstEvent* audioTrack(const GstStructure* structure, GstEventType type) {
        if (!menu && wantedAudio >= 0 && wantedAudio < audioFormats.size()) {
            currentAudio = wantedAudio;
            GstStructure* chosen = gst_structure_copy(structure);
            gst_structure_set(chosen, "logical-id", G_TYPE_INT, wantedAudio, "physical-id",
                              G_TYPE_INT, wantedAudio, nullptr);
            return gst_event_new_custom(type, chosen);
        }
        currentAudio = intField(structure, "logical-id", 0) & kStreamMask;
        return nullptr;
    }

    GstEvent* subtitleTrack(const GstStructure* structure, GstEventType type) {
        gboolean forcedOnly = FALSE;
        gst_structure_get_boolean(structure, "forced-only", &forcedOnly);
        if (menu || (wantedSubtitle < 0 && !wantedOn)) {
            currentSubtitle = intField(structure, "logical-id", 0) & kStreamMask;
            subtitlesOn = !forcedOnly;
            return nullptr;
        }
        if (wantedSubtitle >= 0 && wantedSubtitle < subtitleLanguages.size())
            currentSubtitle = wantedSubtitle;
        else
            currentSubtitle = intField(structure, "logical-id", 0) & kStreamMask;
        subtitlesOn = wantedOn.value_or(!forcedOnly);
        GstStructure* chosen = gst_structure_copy(structure);
        gst_structure_set(chosen, "logical-id", G_TYPE_INT, currentSubtitle, "physical-id",
                          G_TYPE_INT, currentSubtitle, "forced-only", G_TYPE_BOOLEAN, !subtitlesOn,
                          nullptr);
        return gst_event_new_custom(type, chosen);
    }
};

namespace {

using Streams = GstDvdNavigation::Streams;
using SharedStreams = std::shared_ptr<Streams>;

void deleteShared(gpointer data) {
    delete static_cast<SharedStreams*>(data);
}

// The source names each title and chapter in a tag as it reaches it. The sinks post tags
// too, but theirs mix the last title with stream tags and come again later, so only the
// source's word counts; it goes to the bus for the interface thread.
void announceTitle(GstPad* pad, GstEvent* event) {
    GstTagList* tags = nullptr;
    gst_event_parse_tag(event, &tags);
    gchar* title = nullptr;
    if (!tags || !gst_tag_list_get_string(tags, GST_TAG_TITLE, &title))
        return;
    if (GstElement* source = gst_pad_get_parent_element(pad)) {
        gst_element_post_message(
            source, gst_message_new_application(
                        GST_OBJECT(source),
                        gst_structure_new(kTitleMessage, "title", G_TYPE_STRING, title, nullptr)));
        gst_object_unref(source);
    }
    g_free(title);
}

GstPadProbeReturn onSourceEvent(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    Streams& streams = **static_cast<SharedStreams*>(data);
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) == GST_EVENT_TAG) {
        announceTitle(pad, event);
        return GST_PAD_PROBE_OK;
    }
    const GstStructure* structure = gst_event_get_structure(event);
    const QString kind = eventKind(structure);
    if (kind.isEmpty())
        return GST_PAD_PROBE_OK;
    const QMutexLocker lock(&streams.lock);
    GstEvent* replacement = nullptr;
    if (kind == QLatin1String("dvd-lang-codes"))
        streams.readLanguages(structure);
    else if (kind == QLatin1String("dvd-set-audio-track"))
        replacement = streams.audioTrack(structure, GST_EVENT_TYPE(event));
    else if (kind == QLatin1String("dvd-set-subpicture-track"))
        replacement = streams.subtitleTrack(structure, GST_EVENT_TYPE(event));
    if (replacement) {
        gst_event_unref(event);
        GST_PAD_PROBE_INFO_DATA(info) = replacement;
    }
    return GST_PAD_PROBE_OK;
}

// Pointer positions are in the disc's picture, so a pointer event goes straight to the stream
// that carries the picture, past the scalers between it and the video sink (which would take
// the position for one in their own, scaled picture). Other events go through the pipeline.
void sendUpstream(GstElement* pipeline, GstEvent* event) {
    if (GST_EVENT_TYPE(event) == GST_EVENT_NAVIGATION) {
        GstPad* rawPad = nullptr;
        g_signal_emit_by_name(pipeline, "get-video-pad", 0, &rawPad);
        const PadPtr videoPad(rawPad);
        if (videoPad) {
            gst_pad_push_event(videoPad.get(), event);
            return;
        }
    }
    gst_element_send_event(pipeline, event);
}

void drainEvents(GstElement* pipeline, gpointer data) {
    const auto& queue = *static_cast<std::shared_ptr<GstDvdNavigation::EventQueue>*>(data);
    for (;;) {
        GstEvent* event = nullptr;
        {
            const QMutexLocker lock(&queue->lock);
            if (queue->pending.empty()) {
                queue->draining = false;
                return;
            }
            event = queue->pending.front();
            queue->pending.pop_front();
        }
        sendUpstream(pipeline, event);
    }
}

bool hasName(GstElement* element, const char* name) {
    gchar* own = gst_element_get_name(element);
    const bool equal = g_strcmp0(own, name) == 0;
    g_free(own);
    return equal;
}

}  // namespace

GstDvdNavigation::GstDvdNavigation(GstElement* playbin, DvdVolume volume,
                                   std::function<void(int)> chapterStarted)
    : playbin_(playbin),
      volume_(std::move(volume)),
      chapterStarted_(std::move(chapterStarted)),
      streams_(std::make_shared<Streams>()),
      events_(std::make_shared<EventQueue>()) {
    rewind_.setInterval(kRewindStepMs);
    QObject::connect(&rewind_, &QTimer::timeout, [this] { rewindStep(); });
    elementAddedHandler_ = g_signal_connect_data(
        playbin_, "deep-element-added", G_CALLBACK(onElementAdded), new SharedStreams(streams_),
        [](gpointer data, GClosure*) { deleteShared(data); }, GConnectFlags(0));
}

GstDvdNavigation::~GstDvdNavigation() {
    g_signal_handler_disconnect(playbin_, elementAddedHandler_);
    const QMutexLocker lock(&streams_->lock);
    if (streams_->sourcePad && streams_->probe)
        gst_pad_remove_probe(streams_->sourcePad, streams_->probe);
    streams_->probe = 0;
}

void GstDvdNavigation::onElementAdded(GstBin*, GstBin*, GstElement* element, gpointer data) {
    const SharedStreams& streams = *static_cast<SharedStreams*>(data);
    if (hasName(element, "dvdsrc")) {
        // Off: the disc's own first-play program runs, with its menus, instead of the
        // first title at once.
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), "fast-start"))
            g_object_set(element, "fast-start", FALSE, nullptr);
        GstPad* pad = gst_element_get_static_pad(element, "src");
        if (!pad)
            return;
        const QMutexLocker lock(&streams->lock);
        if (streams->sourcePad)
            gst_object_unref(streams->sourcePad);
        streams->sourcePad = pad;
        streams->probe = gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, onSourceEvent,
                                           new SharedStreams(streams), deleteShared);
    } else if (hasName(element, "dvddemux")) {
        const QMutexLocker lock(&streams->lock);
        if (streams->demuxer)
            gst_object_unref(streams->demuxer);
        streams->demuxer = GST_ELEMENT(gst_object_ref(element));
    }
}

void GstDvdNavigation::sendLater(std::initializer_list<GstEvent*> events) {
    // The DVD source answers events under the lock its reading thread holds, which a disc
    // in a drive may keep for seconds: events go from one of GStreamer's worker threads at
    // a time, in the order they were given, never from the interface thread.
    const QMutexLocker lock(&events_->lock);
    events_->pending.insert(events_->pending.end(), events);
    if (events_->draining)
        return;
    events_->draining = true;
    gst_element_call_async(
        playbin_, drainEvents, new std::shared_ptr<EventQueue>(events_),
        [](gpointer data) { delete static_cast<std::shared_ptr<EventQueue>*>(data); });
}

bool GstDvdNavigation::handleBusMessage(GstMessage* message) {
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_APPLICATION) {
        const GstStructure* structure = gst_message_get_structure(message);
        if (!structure || !gst_structure_has_name(structure, kTitleMessage))
            return false;
        titleTag(QString::fromUtf8(gst_structure_get_string(structure, "title")));
        return true;
    }
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT &&
        gst_navigation_message_get_type(message) == GST_NAVIGATION_MESSAGE_MOUSE_OVER) {
        gboolean active = FALSE;
        gst_navigation_message_parse_mouse_over(message, &active);
        pointerOverButton_ = active;
        return true;
    }
    return false;
}

void GstDvdNavigation::titleTag(const QString& text) {
    static const QRegularExpression titleChapter(QStringLiteral(R"(^Title (\d+), Chapter (\d+)$)"));
    const QRegularExpressionMatch match = titleChapter.match(text);
    if (match.hasMatch()) {
        const int title = match.captured(1).toInt();
        const int chapter = match.captured(2).toInt();
        if (title == title_ && chapter == chapter_)
            return;
        title_ = title;
        chapter_ = chapter;
        menuAnnounced_ = false;
        qCDebug(lcGraph) << "DVD title" << title << "chapter" << chapter;
        chapterStarted_(chapter);
    } else if (text == QLatin1String("DVD Menu")) {
        title_ = 0;
        chapter_ = 0;
        pointerOverButton_ = false;
        if (menuAnnounced_)
            return;
        menuAnnounced_ = true;
        rewind_.stop();
        qCDebug(lcGraph) << "DVD menu";
        chapterStarted_(0);
    }
}

qint64 GstDvdNavigation::titlePositionMs() const {
    gint64 position = 0;
    if (!inTitle() || !gst_element_query_position(playbin_, GST_FORMAT_TIME, &position))
        return 0;
    return qMax<gint64>(0, position) / GST_MSECOND;
}

qint64 GstDvdNavigation::titleLengthMs() const {
    gint64 duration = 0;
    if (!inTitle() || !gst_element_query_duration(playbin_, GST_FORMAT_TIME, &duration))
        return 0;
    return qMax<gint64>(0, duration) / GST_MSECOND;
}

bool GstDvdNavigation::showRootMenu() {
    rewind_.stop();
    rate_ = 1.0;
    sendLater({gst_navigation_event_new_command(GST_NAVIGATION_COMMAND_DVD_ROOT_MENU)});
    return true;
}

bool GstDvdNavigation::seekChapter(int step) {
    // The chapter format exists once the DVD source does, and only a title has chapters.
    // A registered format lies beyond the enumerators GstFormat declares, so it is never
    // stored in a GstFormat variable.
    const int chapterFormat = gst_format_get_by_nick("chapter");
    if (!inTitle() || chapterFormat == GST_FORMAT_UNDEFINED)
        return false;
    const auto format = [chapterFormat] { return static_cast<GstFormat>(chapterFormat); };
    gint64 current = 0;
    gint64 count = 0;
    if (!gst_element_query_position(playbin_, format(), &current))
        return false;
    const bool counted = gst_element_query_duration(playbin_, format(), &count) && count > 0;
    const gint64 target = current + step;
    if (target < 1 || (counted && target > count))
        return false;
    rewind_.stop();
    rate_ = 1.0;
    sendLater({gst_event_new_seek(1.0, format(), GST_SEEK_FLAG_FLUSH, GST_SEEK_TYPE_SET, target,
                                  GST_SEEK_TYPE_NONE, -1)});
    return true;
}

bool GstDvdNavigation::nextChapter() {
    return seekChapter(1);
}

bool GstDvdNavigation::previousChapter() {
    return seekChapter(-1);
}

bool GstDvdNavigation::seekAtRate(double rate, GstSeekFlags flags, gint64 position) {
    sendLater(
        {gst_event_new_seek(rate, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | flags),
                            GST_SEEK_TYPE_SET, position, GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE)});
    return true;
}

bool GstDvdNavigation::fastForward() {
    if (!inTitle())
        return false;
    rewind_.stop();
    if (rate_ == kFastRate)
        return true;
    gint64 position = 0;
    if (!gst_element_query_position(playbin_, GST_FORMAT_TIME, &position))
        return false;
    if (!seekAtRate(kFastRate, GST_SEEK_FLAG_NONE, position))
        return false;
    rate_ = kFastRate;
    return true;
}

bool GstDvdNavigation::fastBackward() {
    // Playing backwards is broken in the DVD source: jumps back from key frame to key frame
    // make the same speed.
    if (!inTitle())
        return false;
    if (rate_ != 1.0)
        normalSpeed();
    rewind_.start();
    return true;
}

void GstDvdNavigation::rewindStep() {
    gint64 position = 0;
    if (!inTitle() || !gst_element_query_position(playbin_, GST_FORMAT_TIME, &position)) {
        rewind_.stop();
        return;
    }
    seekAtRate(1.0, GST_SEEK_FLAG_KEY_UNIT, qMax<gint64>(0, position - kRewindJump));
}

bool GstDvdNavigation::normalSpeed() {
    rewind_.stop();
    if (rate_ == 1.0)
        return true;
    rate_ = 1.0;
    gint64 position = 0;
    if (!inTitle() || !gst_element_query_position(playbin_, GST_FORMAT_TIME, &position))
        return false;
    return seekAtRate(1.0, GST_SEEK_FLAG_NONE, position);
}

std::optional<QPoint> GstDvdNavigation::picturePoint(QPoint windowPosition,
                                                     QSize windowSize) const {
    GstPad* pad = nullptr;
    g_signal_emit_by_name(playbin_, "get-video-pad", 0, &pad);
    if (!pad)
        return std::nullopt;
    GstCaps* caps = gst_pad_get_current_caps(pad);
    gst_object_unref(pad);
    if (!caps)
        return std::nullopt;
    const GstStructure* structure = gst_caps_get_structure(caps, 0);
    int width = 0;
    int height = 0;
    int parN = 1;
    int parD = 1;
    gst_structure_get_int(structure, "width", &width);
    gst_structure_get_int(structure, "height", &height);
    gst_structure_get_fraction(structure, "pixel-aspect-ratio", &parN, &parD);
    gst_caps_unref(caps);
    return windowToPicture(windowPosition, windowSize, QSize(width, height), parN, parD);
}

void GstDvdNavigation::pointerMoved(QPoint windowPosition, QSize windowSize) {
    if (const auto at = picturePoint(windowPosition, windowSize))
        sendLater(
            {gst_navigation_event_new_mouse_move(at->x(), at->y(), GST_NAVIGATION_MODIFIER_NONE)});
}

void GstDvdNavigation::pointerClicked(QPoint windowPosition, QSize windowSize) {
    const auto at = picturePoint(windowPosition, windowSize);
    if (!at)
        return;
    sendLater({gst_navigation_event_new_mouse_button_press(1, at->x(), at->y(),
                                                           GST_NAVIGATION_MODIFIER_NONE),
               gst_navigation_event_new_mouse_button_release(1, at->x(), at->y(),
                                                             GST_NAVIGATION_MODIFIER_NONE)});
}

QList<DvdStreamInfo> GstDvdNavigation::audioStreams() const {
    const QMutexLocker lock(&streams_->lock);
    if (streams_->menu)
        return {};
    const QList<DvdStreamInfo> described = volume_.audioStreams(volume_.titleSetOf(title_));
    QList<DvdStreamInfo> list;
    for (int i = 0; i < streams_->audioFormats.size(); ++i) {
        DvdStreamInfo info = i < described.size() ? described.at(i) : DvdStreamInfo{};
        info.formatCode = audioFormatCode(streams_->audioFormats.at(i));
        if (info.language.isEmpty())
            info.language = streams_->audioLanguages.at(i);
        if (info.sampleRate == 0)
            info.sampleRate = 48000;
        if (info.channels == 0)
            info.channels = 2;
        list << info;
    }
    return list;
}

QList<DvdStreamInfo> GstDvdNavigation::subtitleStreams() const {
    const QMutexLocker lock(&streams_->lock);
    if (streams_->menu)
        return {};
    QList<DvdStreamInfo> list;
    for (const QString& language : std::as_const(streams_->subtitleLanguages))
        list << DvdStreamInfo{language, 0, 0, 0};
    return list;
}

int GstDvdNavigation::currentAudio() const {
    const QMutexLocker lock(&streams_->lock);
    return streams_->currentAudio;
}

int GstDvdNavigation::currentSubtitle() const {
    const QMutexLocker lock(&streams_->lock);
    return streams_->currentSubtitle;
}

bool GstDvdNavigation::subtitlesOn() const {
    const QMutexLocker lock(&streams_->lock);
    return streams_->subtitlesOn;
}

namespace {

// A stream choice on its way to the demuxer, and the pipeline to flush before it is made.
struct DemuxerCommand {
    std::unique_ptr<GstStructure, decltype(&gst_structure_free)> structure{nullptr,
                                                                           &gst_structure_free};
    ElementPtr flushPipeline;  // null: nothing to flush
};

void runDemuxerCommand(GstElement* demuxer, gpointer data) {
    auto* command = static_cast<DemuxerCommand*>(data);
    // What the demuxer gave out before the choice waits in the queues behind it: a flushing
    // seek to where the title is drops it first (the demuxer keeps its streams across a
    // flush), so the chosen stream is heard at once.
    gint64 position = 0;
    GstElement* pipeline = command->flushPipeline.get();
    if (pipeline && gst_element_query_position(pipeline, GST_FORMAT_TIME, &position))
        gst_element_seek_simple(pipeline, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, position);
    GstPad* sink = gst_element_get_static_pad(demuxer, "sink");
    if (!sink)
        return;
    gst_pad_send_event(
        sink, gst_event_new_custom(GST_EVENT_CUSTOM_DOWNSTREAM, command->structure.release()));
    gst_object_unref(sink);
}

}  // namespace

bool GstDvdNavigation::sendToDemuxer(GstStructure* structure, bool flushFirst) {
    auto command = std::make_unique<DemuxerCommand>();
    command->structure.reset(structure);
    {
        const QMutexLocker lock(&streams_->lock);
        if (!streams_->demuxer)
            return false;
        // A serialized event waits for the streaming thread, which may sit in a paused sink:
        // GStreamer's own worker sends it.
        GstElement* demuxer = streams_->demuxer;
        if (flushFirst)
            command->flushPipeline = newRef(playbin_);
        gst_element_call_async(demuxer, runDemuxerCommand, command.release(),
                               [](gpointer data) { delete static_cast<DemuxerCommand*>(data); });
    }
    return true;
}

bool GstDvdNavigation::selectAudio(int index) {
    {
        const QMutexLocker lock(&streams_->lock);
        if (streams_->menu || index < 0 || index >= streams_->audioFormats.size())
            return false;
        streams_->wantedAudio = index;
        streams_->currentAudio = index;
    }
    return sendToDemuxer(
        gst_structure_new(kDvdEvent, "event", G_TYPE_STRING, "dvd-set-audio-track", "logical-id",
                          G_TYPE_INT, index, "physical-id", G_TYPE_INT, index, nullptr),
        true);
}

bool GstDvdNavigation::selectSubtitle(int index) {
    {
        const QMutexLocker lock(&streams_->lock);
        if (streams_->menu || index < 0 || index >= streams_->subtitleLanguages.size())
            return false;
        streams_->wantedSubtitle = index;
        streams_->currentSubtitle = index;
    }
    return setSubtitlesOn(true);
}

bool GstDvdNavigation::setSubtitlesOn(bool on) {
    int stream = 0;
    {
        const QMutexLocker lock(&streams_->lock);
        if (streams_->menu)
            return false;
        streams_->wantedOn = on;
        streams_->subtitlesOn = on;
        stream = streams_->currentSubtitle;
    }
    return sendToDemuxer(gst_structure_new(
        kDvdEvent, "event", G_TYPE_STRING, "dvd-set-subpicture-track", "logical-id", G_TYPE_INT,
        stream, "physical-id", G_TYPE_INT, stream, "forced-only", G_TYPE_BOOLEAN, !on, nullptr));
}

}  // namespace reelvista::playback::dvd

/*
 * Keeps the user's choice of DVD audio and subtitle stream in force while the disc plays from cell
 * to cell. A watch on the playbin's new elements puts a probe on the source's output and remembers
 * the demuxer; the probe records the announced streams and swaps the disc's track requests for the
 * user's. A new choice is first stored, so that later requests follow it, and then sent to the
 * demuxer from another thread. The threads meet in one Streams object and its lock.
 */
#include "playback/dvd/DvdStreamChoice.h"

#include <QMutex>
#include <QStringList>

#include "playback/core/GstHandles.h"
#include "playback/dvd/DvdChildren.h"
#include "playback/dvd/StreamCaptions.h"

namespace reelvista::playback::dvd {

namespace {

// Takes the stream number from the low six bits of a logical id: 0x82 gives 2.
constexpr int kStreamMask = 0x3f;

int intField(const GstStructure* structure, const char* name, int fallback) {
    int value = fallback;
    gst_structure_get_int(structure, name, &value);
    return value;
}

QByteArray fieldName(const char* kind, int index, const char* what) {
    return QByteArray(kind) + '-' + QByteArray::number(index) + '-' + what;
}

}  // namespace

// The lock guards the fields below it, and the functions here expect their caller to hold it. The
// object goes with its last holder: the DvdStreamChoice, the signal handler's data or a probe's.
struct DvdStreamChoice::Streams {
    QMutex lock;
    GstElement* demuxer = nullptr;  // a reference, taken when the demuxer joined
    GstPad* sourcePad = nullptr;    // a reference; carries the probe
    gulong probe = 0;
    // True until the first announcement, so nothing is listed or can be chosen before the streams
    // are known.
    bool menu = true;
    QList<int> audioFormats;  // as the IFO codes them
    QStringList audioLanguages;
    QStringList subtitleLanguages;
    // The user's wishes outlast a cell; -1 and an unset wantedOn leave the decision to the disc.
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

    // Replaces the lists with those of a new announcement ("audio-0-format", "audio-1-format" and
    // so on), each ending at the first missing index. The wishes stay, since a later cell may have
    // the stream again.
    void readLanguages(const GstStructure* structure) {
        audioFormats.clear();
        audioLanguages.clear();
        subtitleLanguages.clear();
        menu = false;
        for (int i = 0;; ++i) {
            int code = 0;
            if (!gst_structure_get_int(structure, fieldName("audio", i, "format").constData(),
                                       &code))
                break;
            audioFormats << code;
            // Appended even when the language is absent, so both audio lists keep the same
            // indexes.
            audioLanguages << QString::fromLatin1(
                gst_structure_get_string(structure, fieldName("audio", i, "language").constData()));
        }
        for (int i = 0;; ++i) {
            if (!gst_structure_has_field(structure,
                                         fieldName("subpicture", i, "stream").constData()))
                break;
            const QString text = QString::fromLatin1(gst_structure_get_string(
                structure, fieldName("subpicture", i, "language").constData()));
            // The highlights of menu buttons come as a subpicture stream named so.
            if (text == QLatin1String("MENU"))
                menu = true;
            subtitleLanguages << text;
        }
    }

    // Returns a replacement for the event, or null to let it pass as it is.
    GstEvent* audioTrack(const GstStructure* structure, GstEventType type) {
        // A wish beyond this cell's streams is passed over but kept: with 3 wanted and two streams
        // announced the disc's own choice passes, and a later cell with five streams gets 3 again.
        if (!menu && wantedAudio >= 0 && wantedAudio < audioFormats.size()) {
            currentAudio = wantedAudio;
            // The event's own structure must not be changed; the copy keeps its other fields, and
            // the new event takes the copy over.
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
        // In a menu, or before the user has chosen anything, the disc decides and its choice is
        // only noted. A request without "forced-only" counts as subtitles on.
        if (menu || (wantedSubtitle < 0 && !wantedOn)) {
            currentSubtitle = intField(structure, "logical-id", 0) & kStreamMask;
            subtitlesOn = !forcedOnly;
            return nullptr;
        }
        if (wantedSubtitle >= 0 && wantedSubtitle < subtitleLanguages.size())
            currentSubtitle = wantedSubtitle;
        else
            currentSubtitle = intField(structure, "logical-id", 0) & kStreamMask;
        // Switching alone leaves the stream to the disc: with wantedOn false, no wanted stream and
        // a logical id of 0x81, the replacement carries stream 1 with "forced-only" true.
        subtitlesOn = wantedOn.value_or(!forcedOnly);
        GstStructure* chosen = gst_structure_copy(structure);
        gst_structure_set(chosen, "logical-id", G_TYPE_INT, currentSubtitle, "physical-id",
                          G_TYPE_INT, currentSubtitle, "forced-only", G_TYPE_BOOLEAN, !subtitlesOn,
                          nullptr);
        return gst_event_new_custom(type, chosen);
    }
};

namespace {

using SharedStreams = std::shared_ptr<DvdStreamChoice::Streams>;

void deleteShared(gpointer data) {
    delete static_cast<SharedStreams*>(data);
}

GstPadProbeReturn onSourceEvent(GstPad*, GstPadProbeInfo* info, gpointer data) {
    DvdStreamChoice::Streams& streams = **static_cast<SharedStreams*>(data);
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    const GstStructure* structure = gst_event_get_structure(event);
    const QString kind = dvdEventKind(structure);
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
        // The old event is released only now, because the replacement was copied from its
        // structure. The pad goes on with the new event and takes over its reference.
        gst_event_unref(event);
        GST_PAD_PROBE_INFO_DATA(info) = replacement;
    }
    return GST_PAD_PROBE_OK;
}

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
    // Without a position the seek is left out and the choice is still sent.
    if (pipeline && gst_element_query_position(pipeline, GST_FORMAT_TIME, &position))
        gst_element_seek_simple(pipeline, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, position);
    // The event takes over the structure; without a sink pad it stays with the command and is
    // freed with it.
    const PadPtr sink(gst_element_get_static_pad(demuxer, "sink"));
    if (sink)
        gst_pad_send_event(sink.get(), gst_event_new_custom(GST_EVENT_CUSTOM_DOWNSTREAM,
                                                            command->structure.release()));
}

}  // namespace

DvdStreamChoice::DvdStreamChoice(GstElement* playbin, std::function<void()> flushing)
    : playbin_(playbin), flushing_(std::move(flushing)), streams_(std::make_shared<Streams>()) {
    // The handler gets its own copy of the shared pointer, freed with the connection, so it does
    // not rely on this object being alive.
    elementAdded_ = g_signal_connect_data(
        playbin_, "deep-element-added", G_CALLBACK(onElementAdded), new SharedStreams(streams_),
        [](gpointer data, GClosure*) { deleteShared(data); }, GConnectFlags(0));
}

DvdStreamChoice::~DvdStreamChoice() {
    // The handler goes first, so that an element added later brings no new probe. Removing the
    // probe also breaks a circle: the state holds the pad, and the pad's probe holds the state.
    g_signal_handler_disconnect(playbin_, elementAdded_);
    const QMutexLocker lock(&streams_->lock);
    if (streams_->sourcePad && streams_->probe)
        gst_pad_remove_probe(streams_->sourcePad, streams_->probe);
    streams_->probe = 0;
}

void DvdStreamChoice::onElementAdded(GstBin*, GstBin*, GstElement* element, gpointer data) {
    const SharedStreams& streams = *static_cast<SharedStreams*>(data);
    if (isDvdSource(element)) {
        GstPad* pad = gst_element_get_static_pad(element, "src");
        if (!pad)
            return;
        const QMutexLocker lock(&streams->lock);
        if (streams->sourcePad)
            gst_object_unref(streams->sourcePad);
        streams->sourcePad = pad;
        streams->probe = gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, onSourceEvent,
                                           new SharedStreams(streams), deleteShared);
    } else if (isDvdDemuxer(element)) {
        const QMutexLocker lock(&streams->lock);
        if (streams->demuxer)
            gst_object_unref(streams->demuxer);
        streams->demuxer = GST_ELEMENT(gst_object_ref(element));
    }
}

// The announcement decides the number of streams and their formats; the volume adds the rest by
// index. A title set the volume does not know gives an empty description, and the announced
// streams are listed all the same.
QList<DvdStreamInfo> DvdStreamChoice::audioStreams(const DvdVolume& volume, int titleSet) const {
    const QMutexLocker lock(&streams_->lock);
    if (streams_->menu)
        return {};
    const QList<DvdStreamInfo> described = volume.audioStreams(titleSet);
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

// A cell with a "MENU" stream counts as a menu, so that name never gets into this list.
QList<DvdStreamInfo> DvdStreamChoice::subtitleStreams() const {
    const QMutexLocker lock(&streams_->lock);
    if (streams_->menu)
        return {};
    QList<DvdStreamInfo> list;
    for (const QString& language : std::as_const(streams_->subtitleLanguages))
        list << DvdStreamInfo{language, 0, 0, 0};
    return list;
}

int DvdStreamChoice::currentAudio() const {
    const QMutexLocker lock(&streams_->lock);
    return streams_->currentAudio;
}

int DvdStreamChoice::currentSubtitle() const {
    const QMutexLocker lock(&streams_->lock);
    return streams_->currentSubtitle;
}

bool DvdStreamChoice::subtitlesOn() const {
    const QMutexLocker lock(&streams_->lock);
    return streams_->subtitlesOn;
}

// Takes ownership of the structure, also when it returns false for want of a demuxer. True means
// the choice was handed to the worker, not that the demuxer has it.
bool DvdStreamChoice::sendToDemuxer(GstStructure* structure, bool flushFirst) {
    auto command = std::make_unique<DemuxerCommand>();
    command->structure.reset(structure);
    {
        const QMutexLocker lock(&streams_->lock);
        if (!streams_->demuxer)
            return false;
        if (flushFirst)
            command->flushPipeline = newRef(playbin_);
        gst_element_call_async(streams_->demuxer, runDemuxerCommand, command.release(),
                               [](gpointer data) { delete static_cast<DemuxerCommand*>(data); });
    }
    // Called after the lock is released, so the callback may ask this object for its streams; the
    // mutex is not recursive.
    if (flushing_)
        flushing_();
    return true;
}

bool DvdStreamChoice::selectAudio(int index) {
    {
        const QMutexLocker lock(&streams_->lock);
        if (streams_->menu || index < 0 || index >= streams_->audioFormats.size())
            return false;
        // Stored before anything is sent, so a request the source makes in the meantime is
        // rewritten too.
        streams_->wantedAudio = index;
        streams_->currentAudio = index;
    }
    return sendToDemuxer(gst_structure_new(kDvdEventName, "event", G_TYPE_STRING,
                                           "dvd-set-audio-track", "logical-id", G_TYPE_INT, index,
                                           "physical-id", G_TYPE_INT, index, nullptr),
                         true);
}

bool DvdStreamChoice::selectSubtitle(int index) {
    {
        const QMutexLocker lock(&streams_->lock);
        if (streams_->menu || index < 0 || index >= streams_->subtitleLanguages.size())
            return false;
        streams_->wantedSubtitle = index;
        streams_->currentSubtitle = index;
    }
    // The lock must be free again here, as setSubtitlesOn takes it itself and sends the stream
    // just stored in currentSubtitle.
    return setSubtitlesOn(true);
}

// Off does not change the stream: with 2 current it sends 2 again, with "forced-only" true. Unlike
// an audio choice it asks for no flush.
bool DvdStreamChoice::setSubtitlesOn(bool on) {
    int stream = 0;
    {
        const QMutexLocker lock(&streams_->lock);
        if (streams_->menu)
            return false;
        streams_->wantedOn = on;
        streams_->subtitlesOn = on;
        stream = streams_->currentSubtitle;
    }
    return sendToDemuxer(
        gst_structure_new(kDvdEventName, "event", G_TYPE_STRING, "dvd-set-subpicture-track",
                          "logical-id", G_TYPE_INT, stream, "physical-id", G_TYPE_INT, stream,
                          "forced-only", G_TYPE_BOOLEAN, !on, nullptr),
        false);
}

}  // namespace reelvista::playback::dvd

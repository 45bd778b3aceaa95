/*
 * attach() opens the playlist and points playbin at an appsrc; once playbin has made it,
 * onSourceSetup() installs callbacks that read the playlist's bytes and move the reading on a byte
 * seek. Each start or seek leaves its playlist time in Feed::restartMs, and settled() later turns
 * that into offset_, from which positions are computed. A seek is a command for the pipeline's
 * worker: it looks up an entry point and sends a byte seek to the source, which arrives at
 * seek_data.
 */
#include "playback/dvd/BluraySource.h"

#include <gst/app/gstappsrc.h>

#include "platform/LogCategories.h"
#include "playback/core/GstHandles.h"
#include "playback/core/ItemFailureTexts.h"

namespace reelvista::playback::dvd {

namespace {

using namespace std::chrono_literals;

constexpr auto kPrerollBound = 10s;
// libbluray reads whole aligned units of 32 source packets.
constexpr int kUnit = 6144;
// One push asks for 8 x 6144 = 49152 bytes, which is 256 packets of 192.
constexpr int kReadUnits = 8;
// Marks restartMs as used up; a real playlist time is not negative.
constexpr qint64 kNone = -1;

std::optional<qint64> pipelinePosition(GstElement* pipeline) {
    gint64 position = 0;
    if (!gst_element_query_position(pipeline, GST_FORMAT_TIME, &position))
        return std::nullopt;
    return position;
}

}  // namespace

// Shared by the BluraySource, the signal connection, the source's callbacks and queued seek
// commands, so it lives until the last of them goes. restartMs is atomic because these run on
// different threads.
struct BluraySource::Feed {
    explicit Feed(std::unique_ptr<BlurayPlaylist> opened) : playlist(std::move(opened)) {}
    std::unique_ptr<BlurayPlaylist> playlist;
    // The playlist time where the reading (re)started, until its first frame is shown.
    std::atomic<qint64> restartMs{0};

    // The playlist time (ms) of a pipeline position (ns), given the position of time 0.
    qint64 positionMs(qint64 pipelinePosition, qint64 offset) const {
        // While a restart is pending, its time is the answer, as the offset does not fit the new
        // place yet. After that, 65 s in the pipeline with an offset of 5 s gives 60000 ms.
        const qint64 restart = restartMs.load();
        const qint64 ms = restart != kNone ? restart : (pipelinePosition - offset) / GST_MSECOND;
        return qBound<qint64>(0, ms, playlist->durationMs());
    }
};

namespace {

using FeedPtr = std::shared_ptr<BluraySource::Feed>;

}  // namespace

BluraySource::BluraySource(const SourceContext& context)
    : context_(context), tracks_(context.playbin, context.commands, [listener = &context.listener] {
          listener->streamChosen();
      }) {}

BluraySource::~BluraySource() {
    // Disconnecting also frees the connection's share of the feed; the id is 0 if attach() never
    // got that far.
    if (sourceSetup_)
        g_signal_handler_disconnect(context_.playbin, sourceSetup_);
}

bool BluraySource::attach(const QString& path, QString* error) {
    std::unique_ptr<BlurayPlaylist> playlist = BlurayPlaylist::open(path, error);
    if (!playlist)
        return false;
    qCDebug(lcGraph) << "Blu-ray playlist" << path << playlist->durationMs() << "ms in"
                     << playlist->clips().size() << "clips," << playlist->size() << "bytes";
    feed_ = std::make_shared<Feed>(std::move(playlist));
    // With this address playbin makes an appsrc itself and announces it through source-setup.
    g_object_set(context_.playbin, "uri", "appsrc://", nullptr);
    sourceSetup_ = g_signal_connect_data(
        context_.playbin, "source-setup", G_CALLBACK(onSourceSetup), new FeedPtr(feed_),
        [](gpointer data, GClosure*) { delete static_cast<FeedPtr*>(data); }, GConnectFlags(0));
    return true;
}

void BluraySource::onSourceSetup(GstElement*, GstElement* source, gpointer data) {
    if (!GST_IS_APP_SRC(source))
        return;
    const FeedPtr& feed = *static_cast<FeedPtr*>(data);
    const CapsPtr caps(gst_caps_new_simple("video/mpegts", "systemstream", G_TYPE_BOOLEAN, TRUE,
                                           "packetsize", G_TYPE_INT, 192, nullptr));
    // The byte format makes the offsets given to seek_data byte positions, as seekBytes() expects.
    g_object_set(source, "stream-type", GST_APP_STREAM_TYPE_SEEKABLE, "format", GST_FORMAT_BYTES,
                 "size", gint64(feed->playlist->size()), "caps", caps.get(), nullptr);

    GstAppSrcCallbacks callbacks{};
    // Runs on the source's streaming thread: one read, pushed at once.
    callbacks.need_data = [](GstAppSrc* src, guint, gpointer user) {
        Feed& feed = **static_cast<FeedPtr*>(user);
        BufferPtr buffer(gst_buffer_new_allocate(nullptr, kUnit * kReadUnits, nullptr));
        GstMapInfo map;
        if (!buffer || !gst_buffer_map(buffer.get(), &map, GST_MAP_WRITE))
            return;
        const int got = feed.playlist->read(map.data, kUnit * kReadUnits);
        gst_buffer_unmap(buffer.get(), &map);
        if (got < 0) {
            GST_ELEMENT_ERROR(src, RESOURCE, READ,
                              ("A clip of the Blu-ray playlist cannot be read."), (nullptr));
            gst_app_src_end_of_stream(src);
            return;
        }
        if (got == 0) {
            gst_app_src_end_of_stream(src);
            return;
        }
        // Near the end a read may bring only 12288 of the 49152 bytes; the rest of the buffer
        // holds nothing valid and is cut off.
        gst_buffer_set_size(buffer.get(), got);
        gst_app_src_push_buffer(src, buffer.release());
    };
    callbacks.seek_data = [](GstAppSrc*, guint64 offset, gpointer user) -> gboolean {
        Feed& feed = **static_cast<FeedPtr*>(user);
        const std::optional<qint64> at = feed.playlist->seekBytes(offset);
        if (!at)
            return FALSE;
        // From here positionMs() answers with the new place, though its first frame is not shown
        // yet.
        feed.restartMs = *at;
        return TRUE;
    };
    gst_app_src_set_callbacks(GST_APP_SRC(source), &callbacks, new FeedPtr(feed),
                              [](gpointer user) { delete static_cast<FeedPtr*>(user); });
}

std::chrono::milliseconds BluraySource::prerollBound() const {
    return kPrerollBound;
}

QString BluraySource::prerollTimeoutText() const {
    return playback::prerollTimeoutText(kPrerollBound);
}

QString BluraySource::stallText(qint64 positionMs) const {
    return standingStillText(positionMs);
}

qint64 BluraySource::durationMs() const {
    return feed_ ? feed_->playlist->durationMs() : 0;
}

void BluraySource::settled(qint64 pipelinePosition) {
    if (!feed_)
        return;
    // Taken and cleared in one step, so a restart stored by a seek at that moment is either used
    // now or kept for the next call. With a restart at 60000 ms and the pipeline at 0, offset_
    // becomes -60 s, and 2 s later the position is 62000 ms.
    const qint64 restart = feed_->restartMs.exchange(kNone);
    if (restart != kNone)
        offset_ = pipelinePosition - restart * GST_MSECOND;
}

std::optional<qint64> BluraySource::positionMs() const {
    if (!feed_)
        return std::nullopt;
    return feed_->positionMs(pipelinePosition(context_.playbin).value_or(0), offset_);
}

void BluraySource::reportPosition(SourceListener& listener, qint64 positionMs) const {
    listener.itemPosition(positionMs, durationMs());
}

PipelineCommands::Command BluraySource::seekCommand(std::optional<qint64> positionMs,
                                                    double) const {
    // The demuxer cannot seek a playlist by time: the source moves to the nearest entry point
    // before it and plays on from there.
    return [feed = feed_, offset = offset_, positionMs](GstElement* pipeline) {
        // The feed and offset are captured by value, so the command can run after the BluraySource
        // has gone.
        if (!feed)
            return;
        const qint64 ms = positionMs
                              ? *positionMs
                              : feed->positionMs(pipelinePosition(pipeline).value_or(0), offset);
        // This already moves the reading, but what is needed is the byte position; the byte seek
        // below sets the reading again through seek_data.
        const std::optional<BlurayPlaylist::SeekPoint> point = feed->playlist->seekTime(ms);
        GstElement* raw = nullptr;
        g_object_get(pipeline, "source", &raw, nullptr);
        const ElementPtr source(raw);
        if (!point || !source)
            return;
        qCDebug(lcGraph) << "Blu-ray seek to" << ms << "ms: entry point at" << point->ms
                         << "ms, byte" << point->bytes;
        gst_element_seek(source.get(), 1.0, GST_FORMAT_BYTES, GST_SEEK_FLAG_FLUSH,
                         GST_SEEK_TYPE_SET, gint64(point->bytes), GST_SEEK_TYPE_NONE, -1);
    };
}

}  // namespace reelvista::playback::dvd

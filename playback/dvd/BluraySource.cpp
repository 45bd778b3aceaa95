#include "playback/dvd/BluraySource.h"

#include <gst/app/gstappsrc.h>

#include "platform/LogCategories.h"

namespace reelvista::playback::dvd {

namespace {

// libbluray reads whole aligned units of 32 source packets.
constexpr int kUnit = 6144;
constexpr int kReadUnits = 8;
constexpr qint64 kNone = -1;

}  // namespace

struct BluraySource::Feed {
    explicit Feed(std::unique_ptr<BlurayPlaylist> opened) : playlist(std::move(opened)) {}
    std::unique_ptr<BlurayPlaylist> playlist;
    // The playlist time where the reading (re)started, until its first frame is shown.
    std::atomic<qint64> restartMs{0};
};

namespace {

using FeedPtr = std::shared_ptr<BluraySource::Feed>;

}  // namespace

std::unique_ptr<BluraySource> BluraySource::prepare(GstElement* playbin, const QString& path,
                                                    QString* error) {
    std::unique_ptr<BlurayPlaylist> playlist = BlurayPlaylist::open(path, error);
    if (!playlist)
        return nullptr;
    qCDebug(lcGraph) << "Blu-ray playlist" << path << playlist->durationMs() << "ms in"
                     << playlist->clips().size() << "clips," << playlist->size() << "bytes";
    return std::unique_ptr<BluraySource>(
        new BluraySource(playbin, std::make_shared<Feed>(std::move(playlist))));
}

BluraySource::BluraySource(GstElement* playbin, std::shared_ptr<Feed> feed)
    : playbin_(newRef(playbin)), feed_(std::move(feed)) {
    g_object_set(playbin, "uri", "appsrc://", nullptr);
    sourceSetup_ = g_signal_connect_data(
        playbin, "source-setup", G_CALLBACK(onSourceSetup), new FeedPtr(feed_),
        [](gpointer data, GClosure*) { delete static_cast<FeedPtr*>(data); }, GConnectFlags(0));
}

BluraySource::~BluraySource() {
    g_signal_handler_disconnect(playbin_.get(), sourceSetup_);
}

void BluraySource::onSourceSetup(GstElement*, GstElement* source, gpointer data) {
    if (!GST_IS_APP_SRC(source))
        return;
    const FeedPtr& feed = *static_cast<FeedPtr*>(data);
    const CapsPtr caps(gst_caps_new_simple("video/mpegts", "systemstream", G_TYPE_BOOLEAN, TRUE,
                                           "packetsize", G_TYPE_INT, 192, nullptr));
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
        gst_buffer_set_size(buffer.get(), got);
        gst_app_src_push_buffer(src, buffer.release());
    };
    callbacks.seek_data = [](GstAppSrc*, guint64 offset, gpointer user) -> gboolean {
        Feed& feed = **static_cast<FeedPtr*>(user);
        const std::optional<qint64> at = feed.playlist->seekBytes(offset);
        if (!at)
            return FALSE;
        feed.restartMs = *at;
        return TRUE;
    };
    gst_app_src_set_callbacks(GST_APP_SRC(source), &callbacks, new FeedPtr(feed),
                              [](gpointer user) { delete static_cast<FeedPtr*>(user); });
}

qint64 BluraySource::durationMs() const {
    return feed_->playlist->durationMs();
}

void BluraySource::settled(qint64 pipelinePosition) {
    const qint64 restart = feed_->restartMs.exchange(kNone);
    if (restart != kNone)
        offset_ = pipelinePosition - restart * GST_MSECOND;
}

qint64 BluraySource::positionMs(qint64 pipelinePosition) const {
    const qint64 restart = feed_->restartMs.load();
    const qint64 ms = restart != kNone ? restart : (pipelinePosition - offset_) / GST_MSECOND;
    return qBound<qint64>(0, ms, durationMs());
}

bool BluraySource::seek(qint64 ms) {
    const std::optional<BlurayPlaylist::SeekPoint> point = feed_->playlist->seekTime(ms);
    GstElement* raw = nullptr;
    g_object_get(playbin_.get(), "source", &raw, nullptr);
    const ElementPtr source(raw);
    if (!point || !source)
        return false;
    qCDebug(lcGraph) << "Blu-ray seek to" << ms << "ms: entry point at" << point->ms << "ms, byte"
                     << point->bytes;
    return gst_element_seek(source.get(), 1.0, GST_FORMAT_BYTES, GST_SEEK_FLAG_FLUSH,
                            GST_SEEK_TYPE_SET, gint64(point->bytes), GST_SEEK_TYPE_NONE, -1);
}

}  // namespace reelvista::playback::dvd

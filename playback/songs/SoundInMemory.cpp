/*
 * Plays a byte array through an application source that asks for data when it needs some. Two
 * callbacks work on one shared Bytes object: need_data pushes the piece at the offset and moves
 * the offset on, while seek_data only moves the offset, so the next request continues from there.
 */
#include "playback/songs/SoundInMemory.h"

#include <gst/app/gstappsrc.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

#include "playback/core/GstHandles.h"

namespace reelvista::playback::songs {

namespace {

constexpr qint64 kPieceBytes = 64 * 1024;

// The QByteArray copy shares its data with the caller's, so holding the sound here does not double
// its memory.
struct Bytes {
    explicit Bytes(const QByteArray& data) : bytes(data) {}
    const QByteArray bytes;
    std::atomic<qint64> offset{0};
};
using BytesPtr = std::shared_ptr<Bytes>;

}  // namespace

void feedSoundBytes(GstElement* appSource, const QByteArray& bytes) {
    auto shared = std::make_shared<Bytes>(bytes);
    g_object_set(appSource, "stream-type", GST_APP_STREAM_TYPE_SEEKABLE, "format", GST_FORMAT_BYTES,
                 "size", gint64(bytes.size()), nullptr);
    GstAppSrcCallbacks callbacks{};
    // Both run on the source's streaming thread, never at the same time.
    callbacks.need_data = [](GstAppSrc* src, guint length, gpointer user) {
        Bytes& feed = **static_cast<BytesPtr*>(user);
        const qint64 offset = feed.offset.load();
        const qint64 left = feed.bytes.size() - offset;
        // Also reached after a seek to exactly the end, which seek_data accepts.
        if (left <= 0) {
            gst_app_src_end_of_stream(src);
            return;
        }
        // The length is only a hint and may be the largest guint, meaning any amount, hence the
        // cap. A sound of 100,000 bytes goes out as 65,536 and then 34,464.
        const qint64 count = std::min<qint64>(
            left, length > 0 ? std::min<qint64>(length, kPieceBytes) : kPieceBytes);
        BufferPtr buffer(gst_buffer_new_allocate(nullptr, gsize(count), nullptr));
        if (!buffer)
            return;
        gst_buffer_fill(buffer.get(), 0, feed.bytes.constData() + offset, gsize(count));
        GST_BUFFER_OFFSET(buffer.get()) = guint64(offset);
        feed.offset = offset + count;
        // The push takes over the buffer's reference, so the handle has to release it.
        gst_app_src_push_buffer(src, buffer.release());
    };
    callbacks.seek_data = [](GstAppSrc*, guint64 offset, gpointer user) -> gboolean {
        Bytes& feed = **static_cast<BytesPtr*>(user);
        // Compared unsigned, before the cast, so that a huge offset cannot turn negative and pass.
        if (offset > guint64(feed.bytes.size()))
            return FALSE;
        feed.offset = qint64(offset);
        return TRUE;
    };
    gst_app_src_set_callbacks(GST_APP_SRC(appSource), &callbacks, new BytesPtr(std::move(shared)),
                              [](gpointer user) { delete static_cast<BytesPtr*>(user); });
}

}  // namespace reelvista::playback::songs

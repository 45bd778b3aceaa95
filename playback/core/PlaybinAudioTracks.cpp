/*
 * Lists playbin's audio streams and switches between them by index. tracks() and current() refresh
 * their mutable caches from playbin when the command worker is idle; select() checks the index
 * against both before it changes the stream and calls resync.
 */
#include "playback/core/PlaybinAudioTracks.h"

#include "playback/core/GstHandles.h"

namespace reelvista::playback {

namespace {

struct TagListUnref {
    void operator()(GstTagList* tags) const { gst_tag_list_unref(tags); }
};
using TagListPtr = std::unique_ptr<GstTagList, TagListUnref>;

QString tagText(const GstTagList* tags, const char* tag) {
    gchar* raw = nullptr;
    if (!tags || !gst_tag_list_get_string(tags, tag, &raw))
        return {};
    // The string is a copy owned here, so it is converted before g_free releases it.
    const QString text = QString::fromUtf8(raw);
    g_free(raw);
    return text;
}

}  // namespace

PlaybinAudioTracks::PlaybinAudioTracks(GstElement* playbin, PipelineCommands& commands,
                                       std::function<void()> resync)
    : playbin_(playbin), commands_(commands), resync_(std::move(resync)) {}

QList<AudioTrackInfo> PlaybinAudioTracks::tracks() const {
    if (!commands_.idle())
        return tracks_;
    gint count = 0;
    g_object_get(playbin_, "n-audio", &count, nullptr);
    QList<AudioTrackInfo> result;
    for (gint i = 0; i < count; ++i) {
        AudioTrackInfo info;
        GstTagList* rawTags = nullptr;
        g_signal_emit_by_name(playbin_, "get-audio-tags", i, &rawTags);
        // The signal hands over a reference, released at the end of each pass; a null list never
        // reaches the deleter.
        const TagListPtr tags(rawTags);
        info.codec = tagText(tags.get(), GST_TAG_AUDIO_CODEC);
        info.language = tagText(tags.get(), GST_TAG_LANGUAGE_CODE);
        GstPad* rawPad = nullptr;
        g_signal_emit_by_name(playbin_, "get-audio-pad", i, &rawPad);
        const PadPtr pad(rawPad);
        if (pad) {
            const CapsPtr caps(gst_pad_get_current_caps(pad.get()));
            if (caps && gst_caps_get_size(caps.get()) > 0) {
                const GstStructure* format = gst_caps_get_structure(caps.get(), 0);
                gst_structure_get_int(format, "rate", &info.sampleRate);
                gst_structure_get_int(format, "channels", &info.channels);
            }
        }
        // A stream without tags or caps is still added, so list positions match playbin's stream
        // numbers, which select() relies on.
        result << info;
    }
    tracks_ = result;
    return result;
}

int PlaybinAudioTracks::current() const {
    if (commands_.idle())
        g_object_get(playbin_, "current-audio", &current_, nullptr);
    return current_;
}

bool PlaybinAudioTracks::select(int index) {
    // With three streams, 0 to 2 pass. If the worker has been busy at every call so far, the
    // cached list is empty and every index is refused.
    if (index < 0 || index >= tracks().size())
        return false;
    // The stream that plays already: a flush would only throw away what was decoded ahead.
    if (index == current())
        return true;
    // Stored before the switch is carried out, so current() already gives the new index while the
    // command waits.
    current_ = index;
    if (commands_.idle())
        g_object_set(playbin_, "current-audio", index, nullptr);
    else
        commands_.post([index](GstElement* pipeline) {
            g_object_set(pipeline, "current-audio", index, nullptr);
        });
    if (resync_)
        resync_();
    return true;
}

}  // namespace reelvista::playback

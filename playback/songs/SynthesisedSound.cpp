/*
 * Renders a MIDI song piece by piece as an application source asks for it. The synthesiser's own
 * position is the only record of where the song stands: need_data renders from it and stamps the
 * buffer with the matching time, and seek_data moves it. Both hold the lock while they use the
 * synthesiser. The source owns the shared state and frees it through the destroy callback.
 */
#include "playback/songs/SynthesisedSound.h"

#include <gst/app/gstappsrc.h>
#include <gst/audio/audio.h>

#include <algorithm>
#include <mutex>
#include <span>

#include "playback/core/GstHandles.h"

namespace reelvista::playback::songs {

namespace {

struct Synthesis {
    explicit Synthesis(std::shared_ptr<karaoke::MidiSynth> playing) : synth(std::move(playing)) {}
    // The streaming thread renders, a seek moves it; the source never does both at once, the
    // lock says so.
    std::mutex lock;
    std::shared_ptr<karaoke::MidiSynth> synth;
};
using SynthesisPtr = std::shared_ptr<Synthesis>;

// Multiplies and divides without overflowing 64 bits and rounds down: frame 1 at 44,100 Hz is at
// 22,675 ns.
GstClockTime timeOfFrame(qint64 frame, int rate) {
    return gst_util_uint64_scale(guint64(frame), GST_SECOND, guint64(rate));
}

}  // namespace

void feedSynthesis(GstElement* appSource, std::shared_ptr<karaoke::MidiSynth> synth) {
    // The synthesiser must not be null. Whatever is needed from it here has to be read before it
    // is moved into the callbacks' state at the end.
    const int rate = synth->sampleRate();
    // Raw samples carry no header, so the caps have to tell the pipeline their format:
    // native-endian floats, left and right interleaved.
    const CapsPtr caps(gst_caps_new_simple(
        "audio/x-raw", "format", G_TYPE_STRING, GST_AUDIO_NE(F32), "layout", G_TYPE_STRING,
        "interleaved", "rate", G_TYPE_INT, rate, "channels", G_TYPE_INT, 2, nullptr));
    g_object_set(appSource, "stream-type", GST_APP_STREAM_TYPE_SEEKABLE, "format", GST_FORMAT_TIME,
                 "caps", caps.get(), "is-live", FALSE, nullptr);
    gst_app_src_set_duration(GST_APP_SRC(appSource), timeOfFrame(synth->endFrames(), rate));

    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = [](GstAppSrc* src, guint, gpointer user) {
        Synthesis& synthesis = **static_cast<SynthesisPtr*>(user);
        const std::lock_guard locked(synthesis.lock);
        karaoke::MidiSynth& synth = *synthesis.synth;
        const qint64 position = synth.positionFrames();
        // The last piece is shorter: a song of 2,500 frames goes out as 1,024, 1,024 and 452. At
        // the end nothing is left and the stream is ended instead.
        const qint64 frames = std::min<qint64>(kSynthesisFrames, synth.endFrames() - position);
        if (frames <= 0) {
            gst_app_src_end_of_stream(src);
            return;
        }
        BufferPtr buffer(
            gst_buffer_new_allocate(nullptr, gsize(frames) * 2 * sizeof(float), nullptr));
        if (!buffer)
            return;
        {
            // The mapping lives in its own block so that the buffer is unmapped before it is
            // stamped and pushed.
            const BufferMapping mapping(buffer.get(), GST_MAP_WRITE);
            if (!mapping)
                return;
            synth.render(std::span<float>(reinterpret_cast<float*>(mapping.bytes().data()),
                                          std::size_t(frames) * 2));
        }
        const int rate = synth.sampleRate();
        // Uses the position read before rendering, because the buffer's time is that of its first
        // frame.
        GST_BUFFER_PTS(buffer.get()) = timeOfFrame(position, rate);
        // The difference of two rounded times, not a rounded length, so each buffer ends exactly
        // where the next begins. At 44,100 Hz the first 1,024 frames last 23,219,954 ns and the
        // next 23,219,955 ns.
        GST_BUFFER_DURATION(buffer.get()) =
            timeOfFrame(position + frames, rate) - timeOfFrame(position, rate);
        // Offsets count frames, not bytes or single samples.
        GST_BUFFER_OFFSET(buffer.get()) = guint64(position);
        GST_BUFFER_OFFSET_END(buffer.get()) = guint64(position + frames);
        gst_app_src_push_buffer(src, buffer.release());
    };
    callbacks.seek_data = [](GstAppSrc*, guint64 time, gpointer user) -> gboolean {
        Synthesis& synthesis = **static_cast<SynthesisPtr*>(user);
        const std::lock_guard locked(synthesis.lock);
        karaoke::MidiSynth& synth = *synthesis.synth;
        // A time past the end is held at the last position, and the next request then ends the
        // stream.
        synth.seek(
            std::min(synth.endFrames(),
                     qint64(gst_util_uint64_scale(time, guint64(synth.sampleRate()), GST_SECOND))));
        return TRUE;
    };
    gst_app_src_set_callbacks(GST_APP_SRC(appSource), &callbacks,
                              new SynthesisPtr(std::make_shared<Synthesis>(std::move(synth))),
                              [](gpointer user) { delete static_cast<SynthesisPtr*>(user); });
}

}  // namespace reelvista::playback::songs

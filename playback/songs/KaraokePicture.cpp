/*
 * A GStreamer element that takes in a song's sound and puts out pictures timed by it. The sound
 * itself goes no further: its times and lengths tell how far the picture track must play. Caps and
 * segment events on the sink pad prepare the conversions, then each sound buffer moves the track
 * on in steps and a picture is pushed where the track reports a change. Flushes and new segments
 * ask for a fresh picture, and a reconfigure event from downstream asks for a repeat.
 */
#include "playback/songs/KaraokePicture.h"

#include <gst/audio/audio.h>
#include <gst/video/video.h>

#include <algorithm>
#include <atomic>
#include <new>

// GST_DEBUG=karaokepicture:5 shows the pictures pushed and the sound they follow.
GST_DEBUG_CATEGORY_STATIC(karaoke_picture_debug);
#define GST_CAT_DEFAULT karaoke_picture_debug

namespace {

using reelvista::BufferMapping;
using reelvista::BufferPtr;
using reelvista::CapsPtr;
using reelvista::playback::songs::PictureTrack;

// The element's C++ part, built in instance init and destroyed in finalize. Everything but
// `resend` belongs to the sink pad's streaming thread (its chain and its serialized events).
struct PictureState {
    // Plain pointers: the element owns both pads once they are added to it.
    GstPad* sink = nullptr;
    GstPad* src = nullptr;
    // Null until makeKaraokePicture hands it over; sound that comes earlier is dropped.
    std::shared_ptr<PictureTrack> track;
    GstSegment segment{};
    GstAudioInfo info{};
    bool infoKnown = false;
    bool capsSent = false;
    // A picture must go out with the next sound: after a start, a flush or a new segment.
    bool needPicture = true;
    qint64 playedTo = 0;  // song time the track has played to
    GstClockTime lastPts = GST_CLOCK_TIME_NONE;
    // The sink downstream asked for another size: the picture goes out again.
    std::atomic<bool> resend{false};

    // Leaves capsSent alone, because a flush does not remove the caps from the pad; changeState
    // clears it.
    void restart() {
        gst_segment_init(&segment, GST_FORMAT_TIME);
        needPicture = true;
        lastPts = GST_CLOCK_TIME_NONE;
    }
};

}  // namespace

struct KaraokePicture {
    // Must stay the first member: GObject treats a pointer to the instance as one to its parent.
    GstElement parent;
    PictureState state;
};

struct KaraokePictureClass {
    GstElementClass parent_class;
};

G_DEFINE_TYPE_WITH_CODE(KaraokePicture, karaoke_picture, GST_TYPE_ELEMENT,
                        GST_DEBUG_CATEGORY_INIT(karaoke_picture_debug, "karaokepicture", 0,
                                                "Karaoke pictures in time with the sound"))

namespace {

GstStaticPadTemplate sinkTemplate =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("audio/x-raw"));
GstStaticPadTemplate srcTemplate = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-raw, format = (string) BGRx"));

PictureState& stateOf(gpointer element) {
    return G_TYPE_CHECK_INSTANCE_CAST(element, karaoke_picture_get_type(), KaraokePicture)->state;
}

// Caps must reach downstream before the first picture. A failed push leaves capsSent false, so the
// next call tries again. The frame rate 0/1 means a variable one, as pictures come when the track
// changes.
bool sendPictureCaps(PictureState& state) {
    if (state.capsSent)
        return true;
    const QSize size = state.track->pictureSize();
    CapsPtr caps(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", "width",
                                     G_TYPE_INT, size.width(), "height", G_TYPE_INT, size.height(),
                                     "framerate", GST_TYPE_FRACTION, 0, 1, "pixel-aspect-ratio",
                                     GST_TYPE_FRACTION, 1, 1, nullptr));
    state.capsSent = gst_pad_push_event(state.src, gst_event_new_caps(caps.get()));
    return state.capsSent;
}

// Paints the track as it now stands, so the caller must have moved it to the wanted time first.
GstFlowReturn pushPicture(PictureState& state, GstClockTime pts) {
    if (!sendPictureCaps(state))
        return GST_FLOW_NOT_NEGOTIATED;
    const QSize size = state.track->pictureSize();
    // Four bytes per pixel without padding: a 300 x 216 picture has rows of 1200 bytes and takes
    // 259200 in all.
    const auto stride = qsizetype(size.width()) * 4;
    BufferPtr picture(gst_buffer_new_allocate(nullptr, gsize(stride * size.height()), nullptr));
    if (!picture)
        return GST_FLOW_ERROR;
    {
        const BufferMapping mapping(picture.get(), GST_MAP_WRITE);
        if (!mapping)
            return GST_FLOW_ERROR;
        // The image draws straight into the buffer's memory, so it must not outlive the mapping;
        // the block ends both before the push.
        QImage image(reinterpret_cast<uchar*>(mapping.bytes().data()), size.width(), size.height(),
                     stride, QImage::Format_RGB32);
        state.track->paint(image);
    }
    // Pictures never go back in time, whatever the rounding of the sound's times.
    if (GST_CLOCK_TIME_IS_VALID(state.lastPts))
        pts = std::max(pts, state.lastPts);
    state.lastPts = pts;
    GST_BUFFER_PTS(picture.get()) = pts;
    // The length is unknown until the track changes again.
    GST_BUFFER_DURATION(picture.get()) = GST_CLOCK_TIME_NONE;
    GST_LOG_OBJECT(state.src, "picture at %" GST_TIME_FORMAT, GST_TIME_ARGS(pts));
    return gst_pad_push(state.src, picture.release());
}

// The buffer time of a time of the song.
GstClockTime bufferTimeOf(const PictureState& state, qint64 songNs) {
    // The reverse of the conversion in chain(). Negative times are raised to 0 because the
    // function takes an unsigned one.
    return gst_segment_position_from_stream_time(&state.segment, GST_FORMAT_TIME,
                                                 guint64(std::max<qint64>(0, songNs)));
}

// Without a duration of its own, the buffer's length follows from its bytes: 19200 bytes at 4
// bytes per frame are 4800 frames, 100 ms at 48000 Hz. With the format unknown it is 0, and
// chain() then takes no steps.
GstClockTime durationOf(const PictureState& state, GstBuffer* buffer) {
    if (GST_BUFFER_DURATION_IS_VALID(buffer))
        return GST_BUFFER_DURATION(buffer);
    if (!state.infoKnown || GST_AUDIO_INFO_BPF(&state.info) <= 0 ||
        GST_AUDIO_INFO_RATE(&state.info) <= 0)
        return 0;
    return gst_util_uint64_scale(gst_buffer_get_size(buffer) / GST_AUDIO_INFO_BPF(&state.info),
                                 GST_SECOND, GST_AUDIO_INFO_RATE(&state.info));
}

// Takes over the buffer and releases it on return, whichever way it leaves.
GstFlowReturn chain(GstPad*, GstObject* parent, GstBuffer* raw) {
    const BufferPtr buffer(raw);
    PictureState& state = stateOf(parent);
    const GstClockTime pts = GST_BUFFER_PTS(buffer.get());
    if (!state.track || !GST_CLOCK_TIME_IS_VALID(pts))
        return GST_FLOW_OK;
    const guint64 start = gst_segment_to_stream_time(&state.segment, GST_FORMAT_TIME, pts);
    if (start == GST_CLOCK_TIME_NONE)
        return GST_FLOW_OK;  // sound outside the segment
    const auto songStart = qint64(start);
    const double appliedRate = std::abs(state.segment.applied_rate);
    // At an applied rate of 2, a buffer of 100 ms covers 200 ms of the song.
    const qint64 songEnd =
        songStart + qint64(double(durationOf(state, buffer.get())) * appliedRate);

    // While needPicture is set, the resend flag is not read and stays for the next buffer.
    if (state.needPicture || state.resend.exchange(false)) {
        // A fresh start or a step back needs a seek; otherwise the track plays on from where it
        // is. The result of playTo does not matter here, as a picture goes out in either case.
        if (state.needPicture || songStart < state.playedTo)
            state.track->seek(songStart);
        else
            state.track->playTo(songStart);
        state.needPicture = false;
        state.playedTo = songStart;
        const GstFlowReturn pushed = pushPicture(state, pts);
        if (pushed != GST_FLOW_OK)
            return pushed;
    }
    while (state.playedTo < songEnd) {
        // Steps end on multiples of the picture step, whatever the buffer sizes. With a step of
        // 10, playedTo 25 leads to 30, and 30 leads to 40, so the loop moves on; a songEnd of 28
        // cuts the first step to 28.
        const qint64 next =
            std::min(songEnd, (state.playedTo / reelvista::playback::songs::kPictureStepNs + 1) *
                                  reelvista::playback::songs::kPictureStepNs);
        const std::optional<qint64> changed = state.track->playTo(next);
        state.playedTo = next;
        if (!changed)
            continue;
        // Stamped with the time of the change, not with the end of the step.
        const GstFlowReturn pushed = pushPicture(state, bufferTimeOf(state, *changed));
        if (pushed != GST_FLOW_OK)
            return pushed;
    }
    return GST_FLOW_OK;
}

gboolean sinkEvent(GstPad* pad, GstObject* parent, GstEvent* event) {
    PictureState& state = stateOf(parent);
    switch (GST_EVENT_TYPE(event)) {
        case GST_EVENT_CAPS: {
            // The sound's format stays here; the pictures have their own.
            GstCaps* caps = nullptr;
            gst_event_parse_caps(event, &caps);
            state.infoKnown = gst_audio_info_from_caps(&state.info, caps);
            gst_event_unref(event);
            // Sent from here, the picture caps go out ahead of the segment event, the order
            // GStreamer requires. Without a track the sound's caps are refused.
            return state.track && sendPictureCaps(state);
        }
        case GST_EVENT_SEGMENT: {
            const GstSegment* segment = nullptr;
            gst_event_parse_segment(event, &segment);
            // A segment in another format is passed on, but the times here keep following the
            // earlier one.
            if (segment->format == GST_FORMAT_TIME)
                gst_segment_copy_into(segment, &state.segment);
            GST_DEBUG_OBJECT(pad, "segment %" GST_SEGMENT_FORMAT, segment);
            state.needPicture = true;
            break;
        }
        case GST_EVENT_FLUSH_STOP:
            GST_DEBUG_OBJECT(pad, "flushed");
            state.restart();
            break;
        default:
            break;
    }
    // Takes over the event, so the parsed segment must not be used after this call.
    return gst_pad_event_default(pad, parent, event);
}

gboolean srcEvent(GstPad* pad, GstObject* parent, GstEvent* event) {
    switch (GST_EVENT_TYPE(event)) {
        case GST_EVENT_RECONFIGURE:
            // This may run on another thread than the sound's, so it just leaves a flag; chain()
            // sends the picture with a later buffer.
            stateOf(parent).resend = true;
            gst_event_unref(event);
            return TRUE;
        case GST_EVENT_QOS:
        case GST_EVENT_NAVIGATION:
            // About pictures, not about the sound upstream.
            gst_event_unref(event);
            return TRUE;
        default:
            return gst_pad_event_default(pad, parent, event);
    }
}

GstStateChangeReturn changeState(GstElement* element, GstStateChange transition) {
    // The parent goes first: on the way down to READY it deactivates the pads, which ends the
    // streaming, so the state below can be reset without a lock. Deactivated pads also lose their
    // caps, hence capsSent is cleared.
    const GstStateChangeReturn result =
        GST_ELEMENT_CLASS(karaoke_picture_parent_class)->change_state(element, transition);
    if (transition == GST_STATE_CHANGE_PAUSED_TO_READY) {
        PictureState& state = stateOf(element);
        state.restart();
        state.capsSent = false;
        state.infoKnown = false;
        state.playedTo = 0;
    }
    return result;
}

void finalize(GObject* object) {
    // GObject frees the instance without running C++ destructors, so this releases the track, and
    // it must come before the parent frees the memory.
    stateOf(object).~PictureState();
    G_OBJECT_CLASS(karaoke_picture_parent_class)->finalize(object);
}

}  // namespace

static void karaoke_picture_class_init(KaraokePictureClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
    auto* elementClass = GST_ELEMENT_CLASS(klass);
    elementClass->change_state = changeState;
    gst_element_class_set_static_metadata(
        elementClass, "Karaoke pictures", "Visualization",
        "Shows a song's CD+G graphics or lyrics in time with its sound", "Reelvista");
    gst_element_class_add_static_pad_template(elementClass, &sinkTemplate);
    gst_element_class_add_static_pad_template(elementClass, &srcTemplate);
}

static void karaoke_picture_init(KaraokePicture* element) {
    // GObject hands over zeroed memory, so the C++ part is constructed in place before its members
    // are used.
    PictureState& state = *new (&element->state) PictureState();
    state.restart();
    gst_audio_info_init(&state.info);
    state.sink = gst_pad_new_from_static_template(&sinkTemplate, "sink");
    gst_pad_set_chain_function(state.sink, chain);
    gst_pad_set_event_function(state.sink, sinkEvent);
    gst_element_add_pad(GST_ELEMENT(element), state.sink);
    state.src = gst_pad_new_from_static_template(&srcTemplate, "src");
    gst_pad_set_event_function(state.src, srcEvent);
    // Once the picture caps are set, caps queries on this pad are answered with them, not with the
    // wider template.
    gst_pad_use_fixed_caps(state.src);
    gst_element_add_pad(GST_ELEMENT(element), state.src);
}

namespace reelvista::playback::songs {

ElementPtr makeKaraokePicture(std::shared_ptr<PictureTrack> track) {
    ElementPtr element =
        adoptFloating(GST_ELEMENT(g_object_new(karaoke_picture_get_type(), nullptr)));
    // The track must be in place before the element gets sound, as the streaming thread reads it
    // without a lock.
    stateOf(element.get()).track = std::move(track);
    return element;
}

}  // namespace reelvista::playback::songs

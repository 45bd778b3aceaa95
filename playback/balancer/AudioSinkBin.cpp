/*
 * Builds the audio sink bin and puts filters at its front by moving the target of its ghost "sink"
 * pad. The pad's current target marks the front, so no list of filters is kept. A stopped bin is
 * changed directly, while a running one is changed from an idle probe on that same pad.
 */
#include "playback/balancer/AudioSinkBin.h"

#include <atomic>

namespace reelvista {

namespace {

GstPad* inputOf(GstElement* bin) {
    return gst_element_get_static_pad(bin, "sink");
}

}  // namespace

ElementPtr makeAudioSinkBin(GstElement* sink) {
    if (!sink)
        return nullptr;
    const ElementPtr convert = adoptFloating(gst_element_factory_make("audioconvert", nullptr));
    if (!convert)
        return nullptr;
    ElementPtr bin = adoptFloating(gst_bin_new(nullptr));
    for (GstElement* element : {convert.get(), sink}) {
        if (!gst_bin_add(GST_BIN(bin.get()), element))
            return nullptr;
    }
    // The sink is linked only after both elements are in the bin, because GStreamer refuses to
    // link elements that have different parents.
    if (!gst_element_link(convert.get(), sink))
        return nullptr;
    const PadPtr target(gst_element_get_static_pad(convert.get(), "sink"));
    const PadPtr ghost = adoptFloating(gst_ghost_pad_new("sink", target.get()));
    if (!ghost || !gst_element_add_pad(bin.get(), ghost.get()))
        return nullptr;
    return bin;
}

// Filters stack towards the input: joining A and then B gives `B ! A ! audioconvert ! sink`.
bool joinAudioSinkBin(GstElement* bin, GstElement* filter) {
    const PadPtr input(inputOf(bin));
    if (!input || !filter || !gst_bin_add(GST_BIN(bin), filter))
        return false;
    const PadPtr front(gst_ghost_pad_get_target(GST_GHOST_PAD(input.get())));
    const PadPtr filterSink(gst_element_get_static_pad(filter, "sink"));
    const PadPtr filterSource(gst_element_get_static_pad(filter, "src"));
    // The ghost pad has to let go of the old front first, since a pad takes one link at a time. If
    // the filter then fails to link, the target is put back.
    if (front && filterSink && filterSource &&
        gst_ghost_pad_set_target(GST_GHOST_PAD(input.get()), filterSink.get())) {
        if (GST_PAD_LINK_SUCCESSFUL(gst_pad_link(filterSource.get(), front.get()))) {
            // The filter does not follow the bin's state by being added, so it is brought up to it
            // here before data arrives.
            gst_element_sync_state_with_parent(filter);
            return true;
        }
        gst_ghost_pad_set_target(GST_GHOST_PAD(input.get()), front.get());
    }
    gst_bin_remove(GST_BIN(bin), filter);
    return false;
}

void joinRunningAudioSinkBin(GstElement* bin, GstElement* filter,
                             std::function<void(bool joined)> joined) {
    const PadPtr input(inputOf(bin));
    if (!input) {
        joined(false);
        return;
    }
    // The probe can fire after the caller has returned, so it holds its own references. The
    // probe's destroy notify frees them.
    struct Join {
        ElementPtr bin;
        ElementPtr filter;
        std::function<void(bool)> joined;
        std::atomic<bool> done{false};
    };
    auto* join = new Join{newRef(bin), newRef(filter), std::move(joined), {}};
    // The idle probe runs at once when no data flows, or on the streaming thread between two
    // buffers; sticky events (caps, segment) reach the filter with the next buffer.
    gst_pad_add_probe(
        input.get(), GST_PAD_PROBE_TYPE_IDLE,
        [](GstPad*, GstPadProbeInfo*, gpointer data) {
            auto* join = static_cast<Join*>(data);
            // An idle probe may be called once more before its removal takes effect.
            if (!join->done.exchange(true))
                join->joined(joinAudioSinkBin(join->bin.get(), join->filter.get()));
            return GST_PAD_PROBE_REMOVE;
        },
        join, [](gpointer data) { delete static_cast<Join*>(data); });
}

ElementPtr makeBalancedAudioSink(GstElement* balancer, GstElement* sink) {
    // Checked before the sink is put into a new bin, so a balancer that is already in use leaves
    // the sink untouched.
    if (!balancer || GST_OBJECT_PARENT(balancer))
        return nullptr;
    ElementPtr bin = makeAudioSinkBin(sink);
    if (!bin || !joinAudioSinkBin(bin.get(), balancer))
        return nullptr;
    return bin;
}

}  // namespace reelvista

/*
 * Carries out the control operations on a balancer element's shared state. The preferred type is
 * guarded by a mutex, while the channel mode is an atomic byte that needs no lock. Setting a type
 * checks the state, then both neighbours, and only then stores it and asks upstream to
 * renegotiate.
 */
#include "playback/balancer/BalancerControl.h"

#include "playback/balancer/TBalancerFilterInstance.h"

namespace reelvista {
namespace {

// An unlinked pad has no neighbour to object, so it accepts. For a linked one a partial overlap of
// the caps is enough.
bool peerCanTake(GstPad* pad, const GstCaps* caps) {
    if (!gst_pad_is_linked(pad))
        return true;
    const CapsPtr peerCaps(gst_pad_peer_query_caps(pad, nullptr));
    return peerCaps && gst_caps_can_intersect(peerCaps.get(), caps);
}

// The text goes through "%s" so that a percent sign in it is never read as a format.
void warnRefused(GstElement* element, const char* text) {
    GST_ELEMENT_WARNING_WITH_DETAILS(element, CORE, NEGOTIATION, ("%s", text), (nullptr),
                                     ("caption", G_TYPE_STRING, kFormatSelectionCaption, nullptr));
}

}  // namespace

PreferredTypeResult SetPreferredType(TBalancerFilter& filter, const GstCaps* caps) {
    GstElement* element = asElement(filter);
    BalancerFilterState& state = filter.state;
    // Held until the return, so two callers cannot mix their checks and stores.
    const std::lock_guard lock(state.preferredLock);
    if (GetFilterState(filter) == GST_STATE_PLAYING)
        return PreferredTypeResult::refusedWhilePlaying;

    GstPad* sink = GST_BASE_TRANSFORM_SINK_PAD(element);
    if (caps) {
        if (!peerCanTake(sink, caps)) {
            warnRefused(element, kUpstreamRefusedText);
            return PreferredTypeResult::notAccepted;
        }
        if (!peerCanTake(GST_BASE_TRANSFORM_SRC_PAD(element), caps)) {
            warnRefused(element, kDownstreamRefusedText);
            return PreferredTypeResult::notAccepted;
        }
        state.preferredType.reset(gst_caps_copy(caps));
    } else {
        state.preferredType.reset();
    }

    if (gst_pad_is_linked(sink)) {
        const CapsPtr current(gst_pad_get_current_caps(sink));
        // An emptied type never counts as the same, so clearing it on a linked pad always requests
        // a reconfigure.
        const bool same = current && state.preferredType &&
                          gst_caps_is_equal(current.get(), state.preferredType.get());
        if (!same)
            gst_pad_push_event(sink, gst_event_new_reconfigure());
    }
    return PreferredTypeResult::stored;
}

CapsPtr GetPreferredType(TBalancerFilter& filter) {
    const std::lock_guard lock(filter.state.preferredLock);
    const GstCaps* preferred = filter.state.preferredType.get();
    // Copied while the lock is held, so a later SetPreferredType cannot change the caps the caller
    // receives.
    return CapsPtr(preferred ? gst_caps_copy(preferred) : nullptr);
}

PadPtr GetUpstreamPin(TBalancerFilter& filter) {
    return PadPtr(gst_pad_get_peer(GST_BASE_TRANSFORM_SINK_PAD(asElement(filter))));
}

GstState GetFilterState(TBalancerFilter& filter) {
    GstState current = GST_STATE_VOID_PENDING;
    // The zero timeout makes this a snapshot: it does not wait for a state change in progress.
    gst_element_get_state(asElement(filter), &current, nullptr, 0);
    return current;
}

void SetChannelMode(TBalancerFilter& filter, std::uint8_t mode) {
    // Relaxed order is enough because no other data is published along with the byte.
    filter.state.channelMode.store(mode, std::memory_order_relaxed);
}

std::uint8_t GetChannelMode(TBalancerFilter& filter) {
    return filter.state.channelMode.load(std::memory_order_relaxed);
}

}  // namespace reelvista

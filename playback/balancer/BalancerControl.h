#pragma once

// The balancer element's control operations.
#include <gst/gst.h>

#include <cstdint>

#include "playback/balancer/TBalancerFilter.h"
#include "playback/core/GstHandles.h"

namespace reelvista {

// Texts of the warnings posted when a peer refuses a preferred type; the warning's details
// carry kFormatSelectionCaption under the field "caption".
inline constexpr char kUpstreamRefusedText[] = "Upstream filter cannot provide this type";
inline constexpr char kDownstreamRefusedText[] = "Downstream filter cannot accept this type";
inline constexpr char kFormatSelectionCaption[] = "Format Selection";

enum class PreferredTypeResult {
    stored,               // stored (or emptied); a reconfigure was requested if needed
    refusedWhilePlaying,  // nothing changed
    notAccepted,          // a peer refused the type: warning posted, old value kept
};

// Stores the preferred type, or empties it when caps is null. It plays no part in negotiation.
PreferredTypeResult SetPreferredType(TBalancerFilter& filter, const GstCaps* caps);
// The preferred type, or null when it is empty.
CapsPtr GetPreferredType(TBalancerFilter& filter);
// The pad linked to the element's sink pad, or null when it is unlinked.
PadPtr GetUpstreamPin(TBalancerFilter& filter);
GstState GetFilterState(TBalancerFilter& filter);
// Any byte is taken; it applies from the next buffer. Safe from any thread.
void SetChannelMode(TBalancerFilter& filter, std::uint8_t mode);
std::uint8_t GetChannelMode(TBalancerFilter& filter);

}  // namespace reelvista

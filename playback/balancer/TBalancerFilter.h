#pragma once

#include <gst/gst.h>

// The balancer element: an in-place audio filter that applies the karaoke channel mode to
// every buffer of interleaved raw audio. Factory name "balancer", property "channel-mode".
struct TBalancerFilter;

GType t_balancer_filter_get_type();
GType t_audio_channel_get_type();

namespace reelvista {

inline constexpr char kBalancerFactoryName[] = "balancer";
inline constexpr char kChannelModeProperty[] = "channel-mode";

// Identities of the element, kept as element metadata under these keys.
inline constexpr char kClassIdKey[] = "class-id";
inline constexpr char kBalancerClassId[] = "{BD8A846D-95A3-4916-AFEC-951C6A469363}";
inline constexpr char kControlInterfaceIdKey[] = "control-interface-id";
inline constexpr char kBalancerControlInterfaceId[] = "{BF88E3D0-573E-4D9B-9794-FC18B93E346B}";

// The element behind a GStreamer element, or null when it is not a balancer.
TBalancerFilter* asBalancerFilter(GstElement* element);
GstElement* asElement(TBalancerFilter& filter);

}  // namespace reelvista

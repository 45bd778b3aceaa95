#pragma once

#include <gst/gst.h>

namespace reelvista {

// An MPEG audio decoder that can play dual-mono streams either way offers this enum property;
// its value with the nick "merge" gives both programmes as two separate channels.
inline constexpr char kDualChannelModeProperty[] = "dual-channel-mode";
inline constexpr char kDualChannelMergeNick[] = "merge";

// Sets every MPEG audio decoder of the pipeline that holds `member` (searched from the
// top-level bin down) that offers a dual-channel mode to merge. Returns how many were set.
int mergeMpegDualChannels(GstElement* member);

}  // namespace reelvista

#pragma once

#include <gst/gst.h>

#include "playback/GstHandles.h"

namespace reelvista {

// A bin for playbin's audio-sink: `balancer ! audioconvert ! sink`, fed through a ghost sink
// pad. The caller keeps its own references to both elements and the bin takes one more, so
// pass elements you hold (not floating ones). Returns null when the bin cannot be built, for
// example when either element is already in another bin.
ElementPtr makeBalancedAudioSink(GstElement* balancer, GstElement* sink);

}  // namespace reelvista

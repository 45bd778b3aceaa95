#pragma once

#include <gst/gst.h>

#include <functional>

#include "playback/core/GstHandles.h"

namespace reelvista {

// A bin for playbin's audio-sink: `[filters …] ! audioconvert ! sink`, fed through a ghost
// sink pad; filters join at its front. The caller keeps its own reference to the sink and
// to each filter, and the bin takes one more, so pass elements you hold (not floating ones).
// Null when the bin cannot be built, for example when the sink is in another bin already.
ElementPtr makeAudioSinkBin(GstElement* sink);

// Puts the filter in front of what the bin holds, while no data flows. False when it cannot
// join (it is in another bin, or does not link); the bin is then as it was.
bool joinAudioSinkBin(GstElement* bin, GstElement* filter);

// The same for a bin whose pipeline runs: the filter joins as soon as no buffer passes the
// bin's input, on whichever thread that is; joined tells the outcome from there.
void joinRunningAudioSinkBin(GstElement* bin, GstElement* filter,
                             std::function<void(bool joined)> joined);

// `balancer ! audioconvert ! sink`: the bin with the balancer in front.
ElementPtr makeBalancedAudioSink(GstElement* balancer, GstElement* sink);

}  // namespace reelvista

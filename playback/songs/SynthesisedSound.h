#pragma once

#include <gst/gst.h>

#include <memory>

#include "playback/karaoke/MidiSynth.h"

namespace reelvista::playback::songs {

// Has playbin's application source play a MIDI song as it is synthesised: stereo float
// samples in time, a piece for each request, from wherever the pipeline seeks to. The
// synthesiser is the source's from here on.
void feedSynthesis(GstElement* appSource, std::shared_ptr<karaoke::MidiSynth> synth);

// The samples of one request.
inline constexpr int kSynthesisFrames = 1024;

}  // namespace reelvista::playback::songs

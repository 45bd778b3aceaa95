#pragma once

#include "playback/FileSource.h"

namespace reelvista::playback {

// A karaoke graphics, lyrics or MIDI file (".CDG", ".LRC", ".KAR"), handed to playbin as it
// is; its sound, the ".MP3" beside it, is not played with it. The menus examine that MP3 and
// the channel balancer stays out of its graph (the kind's capabilities say so).
class KaraokeFileSource : public FileSource {
  public:
    using FileSource::FileSource;
};

}  // namespace reelvista::playback

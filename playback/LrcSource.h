#pragma once

#include "playback/SongSource.h"

namespace reelvista::playback {

// A ".lrc" lyrics file with the sound file of its name beside it: the sound plays as a file,
// the lyrics are shown line by line, the sung part coloured.
class LrcSource : public SongSource {
  public:
    using SongSource::SongSource;

  protected:
    std::optional<Song> open(const QString& path, QString* error) override;
};

}  // namespace reelvista::playback

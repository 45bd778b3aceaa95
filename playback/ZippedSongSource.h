#pragma once

#include "playback/SongSource.h"

namespace reelvista::playback {

// A ".zip" holding an MP3+G song: its CD+G entry and the sound entry of the same name are read
// into memory (nothing is extracted to the disk); the sound plays from there through playbin's
// application source, the graphics as those of a ".cdg" file.
class ZippedSongSource : public SongSource {
  public:
    using SongSource::SongSource;
    PictureScaling pictureScaling() const override { return PictureScaling::Sharp; }

  protected:
    std::optional<Song> open(const QString& path, QString* error) override;
};

}  // namespace reelvista::playback

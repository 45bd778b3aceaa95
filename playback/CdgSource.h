#pragma once

#include "playback/SongSource.h"

namespace reelvista::playback {

// A ".cdg" file with the sound file of its name beside it (MP3+G and its kin): the sound plays
// as a file, the graphics are decoded here and shown pixel-sharp.
class CdgSource : public SongSource {
  public:
    using SongSource::SongSource;
    PictureScaling pictureScaling() const override { return PictureScaling::Sharp; }

  protected:
    std::optional<Song> open(const QString& path, QString* error) override;
};

}  // namespace reelvista::playback

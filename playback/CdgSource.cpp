/*
 * Opens a song made of two files: it looks for the sound first, then reads and checks the
 * graphics, and returns nothing as soon as one of these steps fails.
 */
#include "playback/CdgSource.h"

#include "playback/songs/CdgPictures.h"
#include "playback/songs/SongFiles.h"

namespace reelvista::playback {

std::optional<SongSource::Song> CdgSource::open(const QString& path, QString* error) {
    const std::optional<QString> sound = songs::soundBeside(path, error);
    if (!sound)
        return std::nullopt;
    std::optional<QByteArray> graphics = songs::readSongFile(path, songs::kMaxGraphicsBytes, error);
    if (!graphics || !songs::checkCdgGraphics(*graphics, error))
        return std::nullopt;
    return Song{{*sound, {}}, std::make_shared<songs::CdgPictures>(std::move(*graphics))};
}

}  // namespace reelvista::playback

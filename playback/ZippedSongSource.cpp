/*
 * Opens a zipped song in two steps that can each refuse it: reading the archive, then checking its
 * graphics. Once both pass, the sound becomes a callback that feeds a GStreamer source element,
 * and the graphics become a picture source.
 */
#include "playback/ZippedSongSource.h"

#include "platform/LogCategories.h"
#include "playback/karaoke/ZippedSong.h"
#include "playback/songs/CdgPictures.h"
#include "playback/songs/SongFiles.h"
#include "playback/songs/SoundInMemory.h"

namespace reelvista::playback {

std::optional<SongSource::Song> ZippedSongSource::open(const QString& path, QString* error) {
    karaoke::ZippedSong::Failure failure;
    std::optional<karaoke::ZippedSong> song = karaoke::ZippedSong::open(path, &failure);
    if (!song) {
        qCDebug(lcGraph) << "zipped song refused:" << failure.reason;
        *error = songs::zipRefusalText(failure);
        return std::nullopt;
    }
    if (!songs::checkCdgGraphics(song->graphics, error))
        return std::nullopt;
    qCDebug(lcGraph) << "zipped song" << song->graphicsName << song->soundName;
    // The callback captures its own copy of song->sound, so it can run after the local song is
    // gone.
    return Song{
        {{}, [sound = song->sound](GstElement* source) { songs::feedSoundBytes(source, sound); }},
        std::make_shared<songs::CdgPictures>(std::move(song->graphics))};
}

}  // namespace reelvista::playback

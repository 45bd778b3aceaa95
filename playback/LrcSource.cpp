/*
 * Opens a lyrics file as a song by pairing the sound beside it with pictures drawn from the parsed
 * timeline. The sound is looked up first, so without it the lyrics are never read.
 */
#include "playback/LrcSource.h"

#include "platform/LogCategories.h"
#include "playback/karaoke/LrcDocument.h"
#include "playback/songs/LyricsPictures.h"
#include "playback/songs/SongFiles.h"

namespace reelvista::playback {

std::optional<SongSource::Song> LrcSource::open(const QString& path, QString* error) {
    const std::optional<QString> sound = songs::soundBeside(path, error);
    if (!sound)
        return std::nullopt;
    const std::optional<QByteArray> bytes =
        songs::readSongFile(path, songs::kMaxLyricsBytes, error);
    if (!bytes)
        return std::nullopt;
    QString reason;
    std::optional<karaoke::LrcDocument> lyrics = karaoke::LrcDocument::parse(*bytes, &reason);
    // The parser's reason goes only to the log; the caller gets a fixed message, so error must not
    // be null.
    if (!lyrics) {
        qCDebug(lcGraph) << "lyrics refused:" << reason;
        *error = QStringLiteral("歌词文件中没有带时间标签的歌词。");
        return std::nullopt;
    }
    return Song{{*sound, {}}, std::make_shared<songs::LyricsPictures>(lyrics->timeline())};
}

}  // namespace reelvista::playback

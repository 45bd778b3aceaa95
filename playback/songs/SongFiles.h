#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "playback/karaoke/ZippedSong.h"

namespace reelvista::playback::songs {

// The files of karaoke songs as the player reads them, and what it tells when a file cannot
// be played (in the interface's language).

// Files larger than these are no CD+G graphics (an hour is 26 MB) and no lyrics.
inline constexpr qint64 kMaxGraphicsBytes = 64LL * 1024 * 1024;
inline constexpr qint64 kMaxLyricsBytes = 4LL * 1024 * 1024;

// The whole file, or nothing with the reason when it cannot be read or is larger than the
// bound.
std::optional<QByteArray> readSongFile(const QString& path, qint64 maxBytes, QString* error);

// Whether the bytes are CD+G graphics: whole 24-byte packets, and mostly packets that draw or
// packets left empty (noise is neither); the reason when not.
bool checkCdgGraphics(const QByteArray& bytes, QString* error);

// The sound file beside a karaoke file, or nothing with the reason.
std::optional<QString> soundBeside(const QString& path, QString* error);

// Why a zipped song is not played.
QString zipRefusalText(const karaoke::ZippedSong::Failure& failure);

}  // namespace reelvista::playback::songs

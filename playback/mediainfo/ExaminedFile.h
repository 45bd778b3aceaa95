#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace reelvista::mediainfo {

// What happened when the file to examine was looked for.
enum class ExaminedState {
    Ready,         // the file exists and can be examined
    SoundMissing,  // a karaoke song whose sound file is missing (or cannot be read from its zip)
    FileMissing,   // no file of that name (a folder does not count)
};

struct ExaminedFile {
    // The file to examine; for SoundMissing the MP3 file looked for first (the archive of a
    // zipped song).
    QString path;
    ExaminedState state = ExaminedState::FileMissing;
    // A zipped song's sound, examined in memory: its name in the archive and its bytes; and
    // the names of the archive's entries that make the song.
    QString entry;
    QByteArray bytes;
    QStringList songEntries;
    bool inMemory() const { return !entry.isEmpty(); }
};

// The file whose media describe a played item, as its kind says: the sound file of a karaoke
// graphics or lyrics file (".mp3", else ".ogg", ".flac", ".wav", ".m4a"), the sound entry of a
// zipped song, "VTS_01_1.VOB" (the first title set's first video object) for a DVD folder's
// "VIDEO_TS.IFO", otherwise the file itself. Names that the rule makes are also found when the
// disk spells them in another letter case.
ExaminedFile examinedFileFor(const QString& playedPath);

}  // namespace reelvista::mediainfo

#pragma once

#include <QMetaType>

namespace reelvista::songs {

// How a song was last sung: the sound item chosen for it (its channel mode or audio stream,
// 1 to 6; 0 when none was chosen), its key in semitones from its own and its tempo in percent
// of its own.
struct SongSettings {
    int soundItem = 0;
    int semitones = 0;
    int tempoPercent = 100;

    // Nothing to remember: the song is sung as it comes.
    bool isOwn() const { return soundItem <= 1 && semitones == 0 && tempoPercent == 100; }
    bool operator==(const SongSettings&) const = default;
};

}  // namespace reelvista::songs

Q_DECLARE_METATYPE(reelvista::songs::SongSettings)

#pragma once

#include <QByteArray>

#include "tests/karaoke/MidiWriter.h"

namespace reelvista::test {

// A short ".kar": 120 bpm for its first two beats, then 240 bpm (480 ticks a beat). Notes on
// channel 1 at ticks 0, 480, 960, 1440 and 1920 (0, 0.5, 1.0, 1.25 and 1.5 s), each a half
// beat; the words track holds the '@' headers and two pages of two lines, the last syllable
// at 1.5 s.
inline QByteArray karSong() {
    MidiTrack tempo;
    tempo.name("Tempo").bpm(120).at(960).bpm(240);

    MidiTrack words;
    words.name("Words").text("@KMIDI KARAOKE FILE").text("@V0100").text("@LENGL");
    words.text("@TFirst Song").text("@TThe Singers").text("@IMade by a test");
    words.at(0).text("\\Hel").at(240).text("lo ").at(480).text("/world");
    words.at(960).text("\\Sec").at(1200).text("ond").at(1920).text("/end");

    MidiTrack notes;
    notes.name("Melody").program(0, 0);
    for (quint32 tick : {0u, 480u, 960u, 1440u, 1920u})
        notes.at(tick)
            .noteOn(0, 60 + int(tick / 480))
            .at(tick + 240)
            .noteOff(0, 60 + int(tick / 480));
    return midiFile(1, 480, {tempo.chunk(), words.chunk(), notes.chunk()});
}

}  // namespace reelvista::test

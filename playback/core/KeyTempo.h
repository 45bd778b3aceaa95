#pragma once

#include <QString>

namespace reelvista::playback {

// How a song is sung: its key, in semitones from its own, and its tempo, in percent of its
// own. Its own key at its own tempo is the common case and costs nothing.
struct KeyTempo {
    static constexpr int kLowestKey = -6;
    static constexpr int kHighestKey = 6;
    static constexpr int kSlowestTempo = 80;
    static constexpr int kFastestTempo = 120;
    static constexpr int kTempoStep = 5;
    static constexpr int kOwnTempo = 100;

    int semitones = 0;
    int tempoPercent = kOwnTempo;

    bool original() const { return semitones == 0 && tempoPercent == kOwnTempo; }
    // The ratio of the frequencies heard to the song's own.
    double pitchFactor() const;
    // The ratio of the song's own time that passes to the real time.
    double tempoFactor() const { return tempoPercent / double(kOwnTempo); }

    // One step up or down, within the bounds.
    KeyTempo keyRaised() const;
    KeyTempo keyLowered() const;
    KeyTempo faster() const;
    KeyTempo slower() const;

    // Within the bounds, the tempo on a step.
    static KeyTempo bounded(int semitones, int tempoPercent);

    bool operator==(const KeyTempo&) const = default;
};

// "原调" for the song's own key, else the shift with its sign: "+2", "−3".
QString keyText(int semitones);
// "原节奏" for the song's own tempo, else the percentage: "80%", "115%".
QString tempoText(int tempoPercent);

}  // namespace reelvista::playback

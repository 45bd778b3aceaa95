/*
 * Turns a key shift and a tempo into a frequency ratio, neighbouring steps and display text; each
 * step passes through bounded(), so one beyond a limit stays there.
 */
#include "playback/core/KeyTempo.h"

#include <QtGlobal>

#include <cmath>

namespace reelvista::playback {

double KeyTempo::pitchFactor() const {
    // Dividing by 12.0 keeps the fraction: 6 semitones give about 1.414, 12 would double the
    // frequency.
    return std::exp2(semitones / 12.0);
}

KeyTempo KeyTempo::bounded(int semitones, int tempoPercent) {
    // Clamped first, so the difference below is never negative and its division rounds down: 93
    // gives 80 + 13 / 5 * 5 = 90.
    const int tempo = qBound(kSlowestTempo, tempoPercent, kFastestTempo);
    // A tempo off the steps goes to the nearest step below.
    return {qBound(kLowestKey, semitones, kHighestKey),
            kSlowestTempo + (tempo - kSlowestTempo) / kTempoStep * kTempoStep};
}

KeyTempo KeyTempo::keyRaised() const {
    return bounded(semitones + 1, tempoPercent);
}

KeyTempo KeyTempo::keyLowered() const {
    return bounded(semitones - 1, tempoPercent);
}

KeyTempo KeyTempo::faster() const {
    return bounded(semitones, tempoPercent + kTempoStep);
}

KeyTempo KeyTempo::slower() const {
    return bounded(semitones, tempoPercent - kTempoStep);
}

QString keyText(int semitones) {
    // Zero takes no sign, so it is handled before one is chosen.
    if (semitones == 0)
        return QStringLiteral("原调");
    // The minus sign, not the hyphen.
    return (semitones > 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) +
           QString::number(std::abs(semitones));
}

QString tempoText(int tempoPercent) {
    if (tempoPercent == KeyTempo::kOwnTempo)
        return QStringLiteral("原节奏");
    return QString::number(tempoPercent) + QLatin1Char('%');
}

}  // namespace reelvista::playback

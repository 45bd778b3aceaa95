/*
 * Renders short generated songs through MidiSynth and measures the sound, since exact samples
 * depend on the SoundFont. rms() tells sound from silence, peakFrequency() gives the pitch, and
 * largestDifference() compares two renders that should match. A render goes on from where the last
 * one stopped and seek() moves that position, so the order of render, seek and setTranspose calls
 * is part of each test. Times in seconds become frames at 48000 a second, each frame being a left
 * and a right sample.
 */
#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "playback/karaoke/MidiSynth.h"
#include "tests/karaoke/KarSong.h"
#include "tests/karaoke/MidiWriter.h"

using reelvista::karaoke::MidiFile;
using reelvista::karaoke::MidiSynth;
using reelvista::test::karSong;
using reelvista::test::midiFile;
using reelvista::test::MidiTrack;

namespace {

constexpr int kRate = 48000;
// Counted from 0, as the program message carries it; lists of General MIDI sounds that count from
// 1 have the flute at 74.
constexpr int kFlute = 73;

std::shared_ptr<const MidiFile> songOf(const QByteArray& bytes) {
    std::optional<MidiFile> file = MidiFile::read(bytes);
    EXPECT_TRUE(file);
    // Null after a failed read, which the EXPECT above has already reported.
    return file ? std::make_shared<const MidiFile>(std::move(*file)) : nullptr;
}

std::unique_ptr<MidiSynth> synthFor(const QByteArray& bytes) {
    auto synth = std::make_unique<MidiSynth>(songOf(bytes), kRate);
    EXPECT_TRUE(synth->isValid()) << synth->errorString().toStdString();
    return synth;
}

// Interleaved stereo of the given length.
std::vector<float> render(MidiSynth& synth, double seconds) {
    // The frames are rounded down before doubling, so the buffer always ends on a whole frame:
    // 0.25 s gives 12000 frames and 24000 samples.
    std::vector<float> samples(2 * std::size_t(seconds * kRate));
    synth.render(samples);
    return samples;
}

// Takes both channels over the span, given in seconds. Render as far as the span's end first: a
// span past the samples sums nothing and reads as silence. The divisor is kept at one frame or
// more so that an empty span gives 0.
double rms(const std::vector<float>& samples, double from, double to) {
    const auto first = std::size_t(from * kRate);
    const auto last = std::min(samples.size() / 2, std::size_t(to * kRate));
    double sum = 0;
    for (std::size_t i = first; i < last; ++i)
        sum += samples[2 * i] * samples[2 * i] + samples[2 * i + 1] * samples[2 * i + 1];
    return std::sqrt(sum / double(2 * std::max<std::size_t>(last - first, 1)));
}

// The strongest frequency between low and high in the left channel over the span: a Hann-
// windowed DFT scanned in tenths of a hertz.
double peakFrequency(const std::vector<float>& samples, double from, double to, double low,
                     double high) {
    // The span must lie within the samples, as its end is not cut down to their number.
    const auto first = std::size_t(from * kRate);
    const auto count = std::size_t((to - from) * kRate);
    std::vector<double> windowed(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The window fades to zero at both ends, so the cut edges don't smear the note's energy
        // over other frequencies.
        const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(count));
        windowed[i] = samples[2 * (first + i)] * hann;
    }
    double best = 0;
    // Below any real power, so the first frequency is always taken; pure silence returns low.
    double bestPower = -1;
    for (double f = low; f <= high; f += 0.1) {
        // Goertzel
        const double coefficient = 2 * std::cos(2 * std::numbers::pi * f / kRate);
        double s1 = 0;
        double s2 = 0;
        for (double x : windowed) {
            const double s = x + coefficient * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        // The power at this frequency from the last two states alone, with no need for the sine
        // and cosine parts.
        const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        if (power > bestPower) {
            bestPower = power;
            best = f;
        }
    }
    return best;
}

// One flute note (A4, 440 Hz, unless told) on channel 1 from 0.1 s to 1.1 s (a beat a second,
// 96 ticks a beat).
QByteArray fluteNote(int key = 69) {
    // Tick 10 is 10 / 96 = 0.104 s and tick 106 is 1.104 s.
    MidiTrack track;
    track.bpm(60).program(0, kFlute).at(10).noteOn(0, key).at(106).noteOff(0, key);
    return midiFile(0, 96, {track.chunk()});
}

double largestDifference(const std::vector<float>& a, const std::vector<float>& b) {
    double largest = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        largest = std::max(largest, double(std::abs(a[i] - b[i])));
    return largest;
}

TEST(MidiSynth, FindsTheGeneralMidiSoundFont) {
    const QString path = MidiSynth::findSoundFont();
    ASSERT_FALSE(path.isEmpty()) << "install timgm6mb-soundfont";
    EXPECT_TRUE(QFile::exists(path));
}

TEST(MidiSynth, SoundWhereTheNotesAreAndSilenceAfter) {
    auto synth = synthFor(karSong());
    // The last note ends at 1.625 s and 2 s are added for its sound to die away: 174000 frames.
    // Rendering may go on beyond that, and the position keeps counting.
    EXPECT_EQ(synth->endFrames(), std::llround((1.625 + 2.0) * kRate));
    const std::vector<float> samples = render(*synth, 5.0);
    EXPECT_EQ(synth->positionFrames(), 5 * kRate);
    // Each note's first tenth of a second, the last one at 1.5 s after the tempo change.
    for (double start : {0.0, 0.5, 1.0, 1.25, 1.5})
        EXPECT_GT(rms(samples, start, start + 0.1), 0.01) << "note at " << start;
    EXPECT_LT(rms(samples, 4.0, 5.0), 1e-4);
}

TEST(MidiSynth, LastNoteStartsAtItsTimeAfterTheTempoChange) {
    // Nothing sounds at 1.45 s in a song of one note at 1.5 s; it sounds at 1.5 s.
    MidiTrack track;
    // Two beats at 120 take 1 s and two at 240 take 0.5 s, so the note starts at 1.5 s. Without
    // the tempo change it would start at 2 s, outside what is rendered.
    track.bpm(120).at(960).bpm(240).program(0, kFlute).at(1920).noteOn(0, 69).at(2400).noteOff(0,
                                                                                               69);
    auto synth = synthFor(midiFile(0, 480, {track.chunk()}));
    const std::vector<float> samples = render(*synth, 2.0);
    EXPECT_LT(rms(samples, 0.0, 1.49), 1e-5);
    EXPECT_GT(rms(samples, 1.51, 1.7), 0.005);
}

// Each semitone is a factor of 2^(1/12): 440 × 2^(2/12) = 493.88 and 440 × 2^(-3/12) = 369.99.
struct TransposeCase {
    int semitones;
    double hertz;
};

class MidiSynthTranspose : public ::testing::TestWithParam<TransposeCase> {};

TEST_P(MidiSynthTranspose, MovesTheNoteBySemitones) {
    auto synth = synthFor(fluteNote());
    synth->setTranspose(GetParam().semitones);
    const std::vector<float> samples = render(*synth, 1.2);
    // The note sounds as the note that many semitones away does, whose pitch the SoundFont's
    // sample gives within a few cents.
    auto direct = synthFor(fluteNote(69 + GetParam().semitones));
    EXPECT_LT(largestDifference(samples, render(*direct, 1.2)), 1e-6);
    // The span leaves out the note's attack and its release. One percent is about 17 cents, while
    // a semitone is near six percent, so a wrong semitone can't pass.
    const double measured = peakFrequency(samples, 0.3, 1.0, 300, 600);
    EXPECT_NEAR(measured, GetParam().hertz, GetParam().hertz * 0.01);
}

INSTANTIATE_TEST_SUITE_P(Semitones, MidiSynthTranspose,
                         ::testing::Values(TransposeCase{0, 440.0}, TransposeCase{2, 493.88},
                                           TransposeCase{-3, 369.99}));

TEST(MidiSynth, DrumsAreNotTransposed) {
    MidiTrack track;
    // Channel 9, counted from 0, is the drum channel, where a key picks an instrument: 38 moved by
    // 5 would be another drum.
    track.bpm(60).at(10).noteOn(9, 38).noteOn(9, 42).at(60).noteOff(9, 38).noteOff(9, 42);
    const QByteArray drums = midiFile(0, 96, {track.chunk()});
    auto plain = synthFor(drums);
    auto transposed = synthFor(drums);
    transposed->setTranspose(5);
    const std::vector<float> a = render(*plain, 1.0);
    // Two silent renders would be equal too, so there must be sound before the comparison means
    // anything.
    ASSERT_GT(rms(a, 0.1, 0.4), 0.005);
    EXPECT_LT(largestDifference(a, render(*transposed, 1.0)), 1e-6);
}

TEST(MidiSynth, TransposeChangesBetweenRendersWithoutHangingNotes) {
    MidiTrack track;
    track.bpm(60).program(0, kFlute);
    track.at(0).noteOn(0, 69).at(48).noteOff(0, 69);    // 0 … 0.5 s
    track.at(58).noteOn(0, 69).at(115).noteOff(0, 69);  // 0.6 … 1.2 s
    auto synth = synthFor(midiFile(0, 96, {track.chunk()}));
    std::vector<float> first = render(*synth, 0.25);
    // The first note is still sounding at 0.25 s. It keeps its 440 Hz, and its end at 0.5 s must
    // reach the key it was started with; otherwise it would still be heard in the last check, from
    // 3.3 s. The second note takes the new pitch.
    synth->setTranspose(2);
    std::vector<float> rest = render(*synth, 3.75);
    first.insert(first.end(), rest.begin(), rest.end());
    EXPECT_NEAR(peakFrequency(first, 0.05, 0.45, 300, 600), 440.0, 2.2);
    EXPECT_NEAR(peakFrequency(first, 0.7, 1.15, 300, 600), 493.88, 2.5);
    EXPECT_LT(rms(first, 3.3, 4.0), 1e-4);
}

TEST(MidiSynth, SeekAppliesTheControllersAndProgramsInForce) {
    MidiTrack track;
    track.bpm(60).program(0, kFlute).controller(0, 7, 127);
    track.at(5).pitchBend(0, 0x3FFF);                   // two semitones up
    track.at(58).noteOn(0, 69).at(120).noteOff(0, 69);  // 0.6 … 1.25 s
    const QByteArray bytes = midiFile(0, 96, {track.chunk()});

    auto straight = synthFor(bytes);
    const std::vector<float> whole = render(*straight, 1.5);
    auto seeking = synthFor(bytes);
    // Moves past the program, volume and bend at the song's start before the seek, which must
    // leave them in force.
    render(*seeking, 0.2);
    seeking->seek(kRate / 2);
    EXPECT_EQ(seeking->positionFrames(), kRate / 2);
    // Time 0 of this buffer is 0.5 s of the song, so its span 0.2 to 0.7 matches 0.7 to 1.2 of the
    // straight play.
    const std::vector<float> afterSeek = render(*seeking, 1.0);

    // The bend sounds: the note two semitones up, as in the straight play, and as loud (the
    // volume controller is at its top, above the default).
    const double straightHz = peakFrequency(whole, 0.7, 1.2, 300, 600);
    EXPECT_NEAR(straightHz, 493.88, 493.88 * 0.01);
    EXPECT_NEAR(peakFrequency(afterSeek, 0.2, 0.7, 300, 600), straightHz, 0.5);
    const double straightLevel = rms(whole, 0.7, 1.2);
    EXPECT_NEAR(rms(afterSeek, 0.2, 0.7), straightLevel, straightLevel * 0.1);
}

TEST(MidiSynth, SeekSilencesTheNotesThatSounded) {
    MidiTrack track;
    track.bpm(60).program(0, kFlute).at(0).noteOn(0, 69).at(288).noteOff(0, 69);  // 0 … 3 s
    auto synth = synthFor(midiFile(0, 96, {track.chunk()}));
    const double before = rms(render(*synth, 1.0), 0.5, 1.0);
    EXPECT_GT(before, 0.005);
    // The note is written to last until 3 s, but its start lies before 2 s, so the seek must not
    // bring it back.
    synth->seek(2 * kRate);
    // The library lets a silenced note fade within a few tenths of a second, without a click.
    const double after = rms(render(*synth, 0.6), 0.3, 0.6);
    EXPECT_LT(after, 1e-3);
    EXPECT_LT(after, before / 30);
}

TEST(MidiSynth, RendersSixteenBitSamples) {
    auto synth = synthFor(fluteNote());
    std::vector<std::int16_t> samples(2 * kRate);
    EXPECT_EQ(synth->render(samples), kRate);
    int loudest = 0;
    // Starts at sample 19200, which is frame 9600 or 0.2 s, when the note has begun.
    for (std::size_t i = 2 * kRate / 5; i < samples.size(); ++i)
        loudest = std::max(loudest, std::abs(int(samples[i])));
    EXPECT_GT(loudest, 1000);
}

TEST(MidiSynth, WithoutItsSoundFontItIsInvalidAndSilent) {
    MidiSynth synth(songOf(fluteNote()), kRate, QStringLiteral("/nonexistent/none.sf2"));
    EXPECT_FALSE(synth.isValid());
    EXPECT_FALSE(synth.errorString().isEmpty());
    // Filled with ones so that the zeros afterwards prove that render() wrote silence and didn't
    // just leave the buffer alone.
    std::vector<float> samples(2000, 1.0f);
    synth.render(samples);
    for (float sample : samples)
        ASSERT_EQ(sample, 0.0f);
}

}  // namespace

#pragma once

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

#include "playback/karaoke/MidiFile.h"

struct _fluid_hashtable_t;
struct _fluid_synth_t;

namespace reelvista::karaoke {

// Plays a MIDI song through libfluidsynth and a General MIDI SoundFont into interleaved stereo
// PCM, as much as each call asks for; the sound goes wherever the caller puts it.
//
// A seek silences every note, jumps to the first message at the new place and applies the
// programs and controllers in force there. The transposition moves every note but those of
// channel 10 (the drums) by semitones; it may be changed from any thread and applies to the
// notes started from the next render on. Everything else is called from one thread at a time.
class MidiSynth {
  public:
    // After the last message the sound dies away this long before the song ends.
    static constexpr qint64 kReleaseMs = 2000;

    // The General MIDI SoundFont of the system: Debian's TimGM6mb, else FluidR3; empty when
    // neither is installed.
    static QString findSoundFont();

    MidiSynth(std::shared_ptr<const MidiFile> song, int sampleRate,
              const QString& soundFont = findSoundFont());
    ~MidiSynth();
    MidiSynth(const MidiSynth&) = delete;
    MidiSynth& operator=(const MidiSynth&) = delete;

    // Whether the synthesiser and its SoundFont loaded; the reason when not.
    bool isValid() const { return valid_; }
    const QString& errorString() const { return error_; }

    int sampleRate() const { return sampleRate_; }
    // Frames (one sample per channel) played so far.
    qint64 positionFrames() const { return position_; }
    // The song's length in frames, its last notes' release included.
    qint64 endFrames() const;
    static qint64 framesAt(qint64 microseconds, int sampleRate);

    void seek(qint64 frame);

    void setTranspose(int semitones) { transpose_.store(semitones); }
    int transpose() const { return transpose_.load(); }

    // Fills the buffer with the next frames (two samples each, left first) and returns how
    // many frames that was.
    qint64 render(std::span<float> interleaved);
    qint64 render(std::span<std::int16_t> interleaved);

  private:
    struct SettingsDelete {
        void operator()(_fluid_hashtable_t* settings) const;
    };
    struct SynthDelete {
        void operator()(_fluid_synth_t* synth) const;
    };
    // The loaded SoundFont, unloaded before its synthesiser goes.
    class LoadedSoundFont {
      public:
        LoadedSoundFont() = default;
        LoadedSoundFont(_fluid_synth_t* synth, int id) : synth_(synth), id_(id) {}
        ~LoadedSoundFont();
        LoadedSoundFont(const LoadedSoundFont&) = delete;
        LoadedSoundFont& operator=(LoadedSoundFont&& other) noexcept;

      private:
        _fluid_synth_t* synth_ = nullptr;
        int id_ = -1;
    };

    template <typename Sample>
    qint64 renderFrames(Sample* interleaved, qint64 frames);
    void writeFrames(float* interleaved, int frames);
    void writeFrames(std::int16_t* interleaved, int frames);
    void play(const MidiEvent& event);
    void playNote(const MidiEvent& event);
    qint64 frameOf(const MidiEvent& event) const { return framesAt(event.timeUs, sampleRate_); }

    std::shared_ptr<const MidiFile> song_;
    int sampleRate_;
    std::unique_ptr<_fluid_hashtable_t, SettingsDelete> settings_;
    std::unique_ptr<_fluid_synth_t, SynthDelete> synth_;
    LoadedSoundFont soundFont_;
    bool valid_ = false;
    QString error_;

    std::size_t cursor_ = 0;
    qint64 position_ = 0;
    std::atomic<int> transpose_{0};
    int appliedTranspose_ = 0;
    // The key each sounding note was started on, by channel and written key; -1 when silent.
    std::array<std::array<std::int8_t, 128>, 16> sounding_{};
};

}  // namespace reelvista::karaoke

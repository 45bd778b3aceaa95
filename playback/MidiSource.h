#pragma once

#include <memory>

#include "playback/SongSource.h"

namespace reelvista::karaoke {
class MidiSynth;
}

namespace reelvista::playback {

// A MIDI song (".kar", ".mid", ".midi"): synthesised here through every tempo change with the
// system's General MIDI SoundFont, into playbin's application source; its lyrics, when it has
// any, shown as those of an LRC file. A ".kar" promises lyrics: one without them is broken. A
// ".mid" without lyrics plays as music, its title (if it has one) on a black picture.
class MidiSource : public SongSource {
  public:
    using SongSource::SongSource;

    // The SoundFont the songs are synthesised with; empty: the system's own.
    static void useSoundFont(const QString& path);

    // Every note but the drums' (channel 10) moves by the semitones, from the notes that
    // start next on.
    bool transpose(int semitones) override;

  protected:
    std::optional<Song> open(const QString& path, QString* error) override;

  private:
    std::shared_ptr<karaoke::MidiSynth> synth_;
};

}  // namespace reelvista::playback

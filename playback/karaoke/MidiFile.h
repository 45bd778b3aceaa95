#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "playback/karaoke/LyricsTimeline.h"

namespace reelvista::karaoke {

// A channel message of the song at its time: note on and off, controllers, programs, pressure
// and pitch bend, all that the synthesiser plays.
struct MidiEvent {
    qint64 timeUs = 0;
    std::uint8_t status = 0;  // message kind in the high four bits, channel in the low four
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;

    int kind() const { return status & 0xF0; }
    int channel() const { return status & 0x0F; }
    bool isNoteOn() const { return kind() == 0x90 && data2 > 0; }
    bool isNoteOff() const { return kind() == 0x80 || (kind() == 0x90 && data2 == 0); }
};

// A Standard MIDI File of format 0 or 1 (a ".mid", ".midi" or ".kar"): its channel messages
// in time through every tempo change, and its lyrics, from lyric events or, in a ".kar", from
// the text events of its words track ('@' header lines, '\' starts a page, '/' a line).
//
// Damaged lengths do not stop the reading: a chunk longer than the file ends with the file, and
// a track whose event runs off its end keeps the events before it.
class MidiFile {
  public:
    // Files larger than this are no MIDI song.
    static constexpr qsizetype kMaxBytes = 64 * 1024 * 1024;

    // The song, or nothing when the bytes are not a MIDI file of a kind played here (no
    // header, format 2); the reason goes to `error`.
    static std::optional<MidiFile> read(const QByteArray& bytes, QString* error = nullptr);

    // The channel messages in the order of their times.
    const std::vector<MidiEvent>& events() const { return events_; }
    // The time of the last event of any kind (the end of the song).
    qint64 durationUs() const { return durationUs_; }
    bool hasNotes() const { return hasNotes_; }

    // Lyrics with a time for each word; title lines from the '@T' headers.
    const LyricsTimeline& lyrics() const { return lyrics_; }
    bool hasLyrics() const { return !lyrics_.isEmpty(); }
    // The '@' header lines of a ".kar" by their letter ("T" title, "L" language, "I" info,
    // "K" file kind, "V" version), several of one letter joined by line breaks.
    const QMap<QString, QString>& headers() const { return headers_; }

  private:
    std::vector<MidiEvent> events_;
    qint64 durationUs_ = 0;
    bool hasNotes_ = false;
    LyricsTimeline lyrics_;
    QMap<QString, QString> headers_;
};

}  // namespace reelvista::karaoke

// The MIDI reader on any bytes: the channel messages come in time order from zero on and within
// the song's length, "has notes" tells whether one starts, and the lyrics are lines of words in
// time order.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "playback/karaoke/MidiFile.h"

using reelvista::karaoke::MidiFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const std::optional<MidiFile> file = MidiFile::read(bytes, &error);
    if (!file) {
        FUZZ_CHECK(!error.isEmpty(), "refused without a reason");
        return 0;
    }
    qint64 previous = 0;
    bool noteOn = false;
    for (const auto& event : file->events()) {
        FUZZ_CHECK(event.timeUs >= previous, "event at %lld after %lld", event.timeUs, previous);
        previous = event.timeUs;
        FUZZ_CHECK(event.status >= 0x80 && event.status < 0xF0, "status %d", event.status);
        FUZZ_CHECK(event.data1 < 0x80 && event.data2 < 0x80, "data %d %d", event.data1,
                   event.data2);
        noteOn = noteOn || event.isNoteOn();
    }
    FUZZ_CHECK(previous <= file->durationUs(), "event at %lld past the end %lld", previous,
               file->durationUs());
    FUZZ_CHECK(noteOn == file->hasNotes(), "has notes %d", int(file->hasNotes()));
    qint64 lineStart = 0;
    for (const auto& line : file->lyrics().lines()) {
        FUZZ_CHECK(line.startMs >= lineStart, "line at %lld after %lld", line.startMs, lineStart);
        lineStart = line.startMs;
        FUZZ_CHECK(!line.words.isEmpty() && !line.text.isEmpty(), "an empty line");
        for (const auto& word : line.words)
            FUZZ_CHECK(!word.text.isEmpty() && word.startMs >= line.startMs, "word at %lld",
                       word.startMs);
    }
    return 0;
}

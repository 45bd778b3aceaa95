// The LRC reader on any bytes: a document holds at least one line, its lines in time order,
// each word within its line and in order, and every moment of the timeline names lines that
// exist with a sung share between none and all.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "playback/karaoke/LrcDocument.h"

using reelvista::fuzz::printable;
using reelvista::karaoke::LrcDocument;
using reelvista::karaoke::LyricsTimeline;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    // A refusal is a valid result, but only with a reason in error.
    const std::optional<LrcDocument> document = LrcDocument::parse(bytes, &error);
    if (!document) {
        FUZZ_CHECK(!error.isEmpty(), "refused without a reason");
        return 0;
    }
    const LyricsTimeline& timeline = document->timeline();
    const auto& lines = timeline.lines();
    FUZZ_CHECK(!lines.isEmpty(), "a song without lines");
    // Starting at 0 also rules out a negative first start; equal starts are allowed.
    qint64 previous = 0;
    for (const auto& line : lines) {
        FUZZ_CHECK(line.startMs >= previous, "line at %lld after %lld", line.startMs, previous);
        FUZZ_CHECK(line.endMs >= line.startMs, "line ends at %lld before %lld", line.endMs,
                   line.startMs);
        previous = line.startMs;
        QString joined;
        // The first word is measured against the line's start, each later one against the word
        // before it.
        qint64 wordStart = line.startMs;
        for (const auto& word : line.words) {
            FUZZ_CHECK(word.startMs >= wordStart, "word at %lld before %lld", word.startMs,
                       wordStart);
            wordStart = word.startMs;
            joined += word.text;
        }
        // The words must spell the line in full, blanks included: "la " and "la" match "la la". A
        // line without words passes.
        FUZZ_CHECK(line.words.isEmpty() || joined == line.text, "words %s, line %s",
                   printable(joined).constData(), printable(line.text).constData());
        for (QChar c : line.text)
            FUZZ_CHECK(c.unicode() >= 0x20 || c == QLatin1Char('\t'), "control character %d",
                       int(c.unicode()));
    }
    // Probes before the song, at zero, near the edges of the first and last line, and a second
    // past the last line's end; first() and last() rely on the check that there are lines.
    for (qint64 ms : {qint64(-1), qint64(0), lines.first().startMs, lines.first().endMs - 1,
                      lines.last().startMs + 1, lines.last().endMs + 1000}) {
        const LyricsTimeline::Moment moment = timeline.at(ms);
        // With 3 lines, current may run from -1 to 2; at -1, next may be 0, the first line.
        FUZZ_CHECK(moment.current >= -1 && moment.current < lines.size(), "current %d",
                   moment.current);
        FUZZ_CHECK(moment.next == -1 || moment.next == moment.current + 1, "next %d after %d",
                   moment.next, moment.current);
        // The small margin lets rounding carry a full share just past 1.
        FUZZ_CHECK(moment.sungShare >= 0 && moment.sungShare <= 1.0 + 1e-9, "sung %f",
                   moment.sungShare);
    }
    return 0;
}

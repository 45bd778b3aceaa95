/*
 * Puts lyric lines in order once, at construction, and afterwards answers what is sung at a given
 * time. The constructor sorts the lines, rebuilds the text of lines with timed words and fills in
 * missing ends. The lookup relies on that order for its binary search and on those ends for the
 * sung share, and it changes nothing.
 */
#include "playback/karaoke/LyricsTimeline.h"

#include <algorithm>
#include <utility>

namespace reelvista::karaoke {

namespace {

double progress(qint64 ms, qint64 start, qint64 end) {
    // Testing the end first makes an empty or reversed span count as fully sung and keeps the
    // division below from a zero length.
    if (ms >= end)
        return 1;
    if (ms <= start)
        return 0;
    return double(ms - start) / double(end - start);
}

}  // namespace

LyricsTimeline::LyricsTimeline(QStringList titleLines, QList<LyricsLine> lines)
    : titleLines_(std::move(titleLines)), lines_(std::move(lines)) {
    std::stable_sort(lines_.begin(), lines_.end(), [](const LyricsLine& a, const LyricsLine& b) {
        return a.startMs < b.startMs;
    });
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        LyricsLine& line = lines_[i];
        if (!line.words.isEmpty()) {
            line.text.clear();
            qint64 earliest = line.startMs;
            // In a line starting at 1000, words at 900, 1500 and 1400 become 1000, 1500 and 1500.
            for (LyricsWord& word : line.words) {
                // A word never starts before its line or before the word ahead of it.
                word.startMs = std::max(word.startMs, earliest);
                earliest = word.startMs;
                line.text += word.text;
            }
        }
        if (line.endMs < line.startMs) {
            // The sort above has to come first, as the next element is taken for the next line in
            // time. The last line gets 5000 ms, or more if its last word starts later than 4000 ms
            // into it.
            line.endMs = i + 1 < lines_.size() ? lines_[i + 1].startMs : line.startMs + kLastLineMs;
            if (!line.words.isEmpty() && i + 1 == lines_.size())
                line.endMs = std::max(line.endMs, line.words.last().startMs + kLastWordMs);
        }
    }
}

LyricsTimeline::Moment LyricsTimeline::at(qint64 ms) const {
    Moment moment;
    // Finds the first line starting after `ms`; the one before it is current. With lines at 1000
    // and 3000, time 1000 gives current 0 and next 1, time 999 gives -1 and 0. Of lines starting
    // together the last is current.
    const auto after =
        std::upper_bound(lines_.begin(), lines_.end(), ms,
                         [](qint64 t, const LyricsLine& line) { return t < line.startMs; });
    moment.current = int(after - lines_.begin()) - 1;
    moment.next = after == lines_.end() ? -1 : int(after - lines_.begin());
    if (moment.current >= 0) {
        const LyricsLine& line = lines_[moment.current];
        moment.sungCharacters = sungCharacters(line, ms);
        moment.sungShare = line.text.isEmpty() ? 1.0 : moment.sungCharacters / line.text.size();
    }
    return moment;
}

double LyricsTimeline::sungCharacters(const LyricsLine& line, qint64 ms) const {
    if (line.words.isEmpty())
        return line.text.size() * progress(ms, line.startMs, line.endMs);
    double sung = 0;
    for (qsizetype i = 0; i < line.words.size(); ++i) {
        const LyricsWord& word = line.words[i];
        if (ms < word.startMs)
            break;
        // A word lasts until the next one starts; the last ends with the line or after
        // kLastWordMs, so a long pause does not stretch it. A four-letter word from 1000 to 1400
        // gives 3 characters at 1300.
        const qint64 end = i + 1 < line.words.size()
                               ? line.words[i + 1].startMs
                               : std::min(line.endMs, word.startMs + kLastWordMs);
        sung += word.text.size() * progress(ms, word.startMs, end);
    }
    return sung;
}

}  // namespace reelvista::karaoke

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace reelvista::karaoke {

// One sung word (or syllable) of a line, from the moment its singing starts.
struct LyricsWord {
    qint64 startMs = 0;
    QString text;
};

// One line of lyrics. A line whose words have their own times lists them; their texts joined
// are the line's text.
struct LyricsLine {
    qint64 startMs = 0;
    // When the singing of the line ends; before the line's start (the default) it ends where
    // the next line starts.
    qint64 endMs = -1;
    QString text;
    QList<LyricsWord> words;
    // The first line of a new page of a MIDI karaoke file.
    bool newPage = false;
};

// The lyrics of a song in time: title lines shown before the first line, then the lines, each
// shown from its start until the next line starts.
class LyricsTimeline {
  public:
    // A line without an end of its own whose next line never comes is sung this long.
    static constexpr qint64 kLastLineMs = 5000;
    // The last word of a line is sung at most this long.
    static constexpr qint64 kLastWordMs = 1000;

    LyricsTimeline() = default;
    // The lines are put in the order of their starts (lines starting together keep their
    // order); words are kept within their line.
    LyricsTimeline(QStringList titleLines, QList<LyricsLine> lines);

    const QStringList& titleLines() const { return titleLines_; }
    const QList<LyricsLine>& lines() const { return lines_; }
    bool isEmpty() const { return lines_.isEmpty(); }

    // What the lyrics show at a time.
    struct Moment {
        // The line being sung (the last one started), or -1 before the first line.
        int current = -1;
        // The line after it, or -1.
        int next = -1;
        // How many characters of the current line are sung, with the share of the character
        // being sung.
        double sungCharacters = 0;
        // The same as a share of the current line's text, 0 … 1.
        double sungShare = 0;
    };
    Moment at(qint64 ms) const;

  private:
    double sungCharacters(const LyricsLine& line, qint64 ms) const;

    QStringList titleLines_;
    QList<LyricsLine> lines_;
};

}  // namespace reelvista::karaoke

#include "playback/karaoke/LrcDocument.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

#include "playback/karaoke/LyricsText.h"

namespace reelvista::karaoke {

namespace {

// Minutes of more digits than this are no time of a song.
constexpr int kMaxMinuteDigits = 6;

// "mm:ss", "mm:ss.x", "mm:ss.xx", "mm:ss.xxx" (some writers put a colon before the fraction).
std::optional<qint64> timeOf(QStringView tag) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(\d{1,%1}):(\d{1,2})(?:[.:](\d{1,3}))?\s*$)").arg(kMaxMinuteDigits));
    const QRegularExpressionMatch match = pattern.match(tag.toString());
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 minutes = match.capturedView(1).toLongLong();
    const qint64 seconds = match.capturedView(2).toLongLong();
    qint64 ms = (minutes * 60 + seconds) * 1000;
    const QStringView fraction = match.capturedView(3);
    if (!fraction.isEmpty()) {
        static constexpr int kScale[] = {0, 100, 10, 1};
        ms += fraction.toLongLong() * kScale[fraction.size()];
    }
    return ms;
}

// The byte order mark of UTF-16 or UTF-32 text, whose characters hold zero bytes.
bool hasWideTextMark(const QByteArray& bytes) {
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") ||
           bytes.startsWith(QByteArray("\x00\x00\xFE\xFF", 4));
}

// An id tag: "[name:value]" whose name is letters.
bool splitIdTag(QStringView tag, QString* name, QString* value) {
    const qsizetype colon = tag.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    const QStringView key = tag.left(colon).trimmed();
    if (key.isEmpty() || !std::all_of(key.begin(), key.end(), [](QChar c) {
            return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                   (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('#');
        }))
        return false;
    *name = key.toString().toLower();
    *value = withoutControlCharacters(tag.mid(colon + 1).trimmed().toString());
    return true;
}

struct ParsedLine {
    QList<qint64> times;
    QString text;
    QList<LyricsWord> words;  // times as written
    qint64 wordsEndMs = -1;   // a closing word tag with no word after it
};

// Splits the text after the line's tags at its word tags.
void readWords(const QString& text, ParsedLine* line) {
    QList<LyricsWord> words;
    qsizetype at = 0;
    QString pending;  // text before the first word tag
    std::optional<qint64> pendingTime;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('<'), at);
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('>'), open);
        std::optional<qint64> time;
        if (close > open)
            time = timeOf(QStringView(text).mid(open + 1, close - open - 1));
        if (!time) {
            // Not a word tag: the '<' is text. Without a '>' after it no word tag follows.
            const qsizetype end = open < 0 || close < 0 ? text.size() : open + 1;
            pending += text.mid(at, end - at);
            at = end;
            continue;
        }
        pending += text.mid(at, open - at);
        if (pendingTime || !pending.isEmpty())
            words.append({pendingTime.value_or(-1), pending});
        pending.clear();
        pendingTime = time;
        at = close + 1;
    }
    if (pendingTime && pending.isEmpty() && !words.isEmpty())
        line->wordsEndMs = *pendingTime;
    else if (pendingTime || !pending.isEmpty())
        words.append({pendingTime.value_or(-1), pending});

    const bool timed = std::any_of(words.begin(), words.end(),
                                   [](const LyricsWord& word) { return word.startMs >= 0; });
    if (!timed) {
        line->text = withoutControlCharacters(text).trimmed();
        return;
    }
    for (LyricsWord& word : words)
        word.text = withoutControlCharacters(word.text);
    words.removeIf([](const LyricsWord& word) { return word.text.isEmpty(); });
    if (!words.isEmpty()) {
        trimStart(words.first().text);
        trimEnd(words.last().text);
    }
    line->words = words;
}

}  // namespace

std::optional<LrcDocument> LrcDocument::parse(const QByteArray& bytes, QString* error) {
    // Text in 8-bit encodings holds no zero byte; a file that does is binary, whatever
    // lyrics-like text is buried in it (an MP3 renamed, with its lyrics tag).
    if (!hasWideTextMark(bytes) && bytes.contains('\0')) {
        if (error)
            *error = QStringLiteral("The file is binary, not text.");
        return std::nullopt;
    }
    return parseText(decodeLyricsFile(bytes), error);
}

std::optional<LrcDocument> LrcDocument::parseText(const QString& text, QString* error) {
    LrcDocument document;
    QList<ParsedLine> parsed;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    for (const QString& raw : text.split(lineBreak)) {
        ParsedLine line;
        qsizetype at = 0;
        while (true) {
            while (at < raw.size() && raw[at].isSpace())
                ++at;
            if (at >= raw.size() || raw[at] != QLatin1Char('['))
                break;
            const qsizetype close = raw.indexOf(QLatin1Char(']'), at);
            if (close < 0)
                break;
            const QStringView tag = QStringView(raw).mid(at + 1, close - at - 1);
            QString name;
            QString value;
            if (const std::optional<qint64> time = timeOf(tag))
                line.times.append(*time);
            else if (splitIdTag(tag, &name, &value))
                document.tags_.insert(name, value);
            else
                break;
            at = close + 1;
        }
        if (line.times.isEmpty())
            continue;
        readWords(raw.mid(at), &line);
        parsed.append(line);
    }
    if (parsed.isEmpty()) {
        if (error)
            *error = QStringLiteral("The lyrics hold no time tag.");
        return std::nullopt;
    }

    bool offsetRead = false;
    const qint64 offset = document.tags_.value(QStringLiteral("offset")).toLongLong(&offsetRead);
    document.offsetMs_ = offsetRead ? offset : 0;
    const auto shifted = [&](qint64 ms) { return std::max<qint64>(0, ms - document.offsetMs_); };

    QList<LyricsLine> lines;
    for (const ParsedLine& line : parsed) {
        const qint64 first = line.times.first();
        for (qint64 time : line.times) {
            // The word times belong to the line's first time; a line sung again later has its
            // words as far later.
            const qint64 shift = time - first;
            LyricsLine entry;
            entry.startMs = shifted(time);
            entry.text = line.text;
            for (const LyricsWord& word : line.words) {
                entry.words.append(
                    {word.startMs < 0 ? entry.startMs : shifted(word.startMs + shift), word.text});
            }
            if (line.wordsEndMs >= 0)
                entry.endMs = shifted(line.wordsEndMs + shift);
            lines.append(entry);
        }
    }

    QStringList titleLines;
    for (const char* name : {"ti", "ar"}) {
        const QString value = document.tags_.value(QLatin1String(name));
        if (!value.isEmpty())
            titleLines.append(value);
    }
    document.timeline_ = LyricsTimeline(titleLines, lines);
    return document;
}

}  // namespace reelvista::karaoke

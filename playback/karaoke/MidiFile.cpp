/*
 * Reads a standard MIDI file into playable events and timed lyrics. The file is split into chunks,
 * and each track chunk is parsed into shared lists of messages, tempos and texts, all still in
 * ticks. Only when every track is read can ticks become microseconds, because a tempo in one track
 * governs the others. The messages are then merged in time order, while the chosen lyric texts are
 * sorted, decoded with one encoding guessed for the whole file, and built into lines for the
 * timeline. A damaged track keeps what was read before the damage; a bad header fails the whole
 * file.
 */
#include "playback/karaoke/MidiFile.h"

#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "playback/karaoke/LyricsText.h"

namespace reelvista::karaoke {

namespace {

constexpr quint32 kDefaultTempo = 500'000;  // microseconds a quarter note: 120 bpm
// Later ticks than this are no time of a song; they also keep the sums far from overflowing.
constexpr quint64 kMaxTick = quint64(1) << 40;
// About 115 days; toMicroseconds caps at it before rounding, so the result fits a qint64.
constexpr double kMaxMicroseconds = 1e13;

enum MetaType : std::uint8_t {
    kText = 0x01,
    kTrackName = 0x03,
    kLyric = 0x05,
    kEndOfTrack = 0x2F,
    kTempo = 0x51,
};

struct TimedText {
    quint64 tick = 0;
    int track = 0;
    bool lyric = false;  // a lyric event; otherwise a text event
    // Kept undecoded, since the encoding is guessed only after the texts of all tracks are known.
    QByteArray bytes;
};

struct Tempo {
    quint64 tick = 0;
    quint32 microsecondsPerQuarter = kDefaultTempo;
};

struct ChannelMessage {
    quint64 tick = 0;
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
};

// Both views point into the bytes of the file and copy nothing, so those bytes must outlive the
// chunks.
struct Chunk {
    QByteArrayView id;
    QByteArrayView body;
};

// Everything read from the tracks, in ticks.
struct Tracks {
    std::vector<ChannelMessage> messages;
    std::vector<Tempo> tempos;
    std::vector<TimedText> texts;
    // Indexed by TimedText::track: readTrack adds exactly one entry for each track, an empty one
    // if it has no name.
    QList<QByteArray> trackNames;
    quint64 lastTick = 0;
};

// A forward cursor over bytes it does not own. Apart from variableLength, the reading methods
// check no bounds, so callers test atEnd() or left() first.
class ByteReader {
  public:
    explicit ByteReader(QByteArrayView bytes) : bytes_(bytes) {}

    bool atEnd() const { return at_ >= bytes_.size(); }
    qsizetype left() const { return bytes_.size() - at_; }
    std::uint8_t peek() const { return std::uint8_t(bytes_[at_]); }
    std::uint8_t next() { return std::uint8_t(bytes_[at_++]); }
    QByteArrayView take(qsizetype count) {
        const QByteArrayView part = bytes_.sliced(at_, count);
        at_ += count;
        return part;
    }
    // A variable-length number: seven bits a byte, at most four bytes.
    std::optional<quint32> variableLength() {
        quint32 value = 0;
        for (int i = 0; i < 4; ++i) {
            if (atEnd())
                return std::nullopt;
            const std::uint8_t byte = next();
            // The high bit says that another byte follows: 0x81 0x48 gives 1 * 128 + 72 = 200.
            // Nothing is returned when the bytes run out or the fourth byte still asks for more.
            value = (value << 7) | (byte & 0x7F);
            if (!(byte & 0x80))
                return value;
        }
        return std::nullopt;
    }
    // The caller makes sure that `count` bytes are left; more than four would push the first ones
    // out of the value.
    quint32 bigEndian(int count) {
        quint32 value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 8) | next();
        return value;
    }

  private:
    QByteArrayView bytes_;
    qsizetype at_ = 0;
};

// The chunks of the file; one that claims more than the file holds ends with the file.
QList<Chunk> chunksOf(QByteArrayView bytes) {
    QList<Chunk> chunks;
    ByteReader reader(bytes);
    while (reader.left() >= 8) {
        const QByteArrayView id = reader.take(4);
        // Held in 64 bits so that a length of 2^31 or more stays positive where qsizetype is
        // narrower, and min() then cuts it to what is left.
        const qint64 length = reader.bigEndian(4);
        chunks.append({id, reader.take(std::min<qint64>(length, reader.left()))});
    }
    return chunks;
}

int dataBytesOf(std::uint8_t status) {
    const int kind = status & 0xF0;
    // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other channel
    // messages two.
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// Appends one track's content to `tracks`. Each pass reads a delta time and one event; whatever
// cannot be read leaves the loop, not the function, so the events gathered so far stay and the
// track's name is still stored.
void readTrack(QByteArrayView body, int track, Tracks& tracks) {
    ByteReader reader(body);
    quint64 tick = 0;
    std::uint8_t running = 0;
    QByteArray name;
    while (!reader.atEnd()) {
        const std::optional<quint32> delta = reader.variableLength();
        if (!delta || reader.atEnd())
            break;
        // Delta times count from the event before, so the sum is the absolute tick by which the
        // tracks are later merged.
        tick += *delta;
        if (tick > kMaxTick)
            break;
        // Only looked at, not taken: without the high bit this byte is already the first data byte
        // of a message under running status and must stay for the reads below.
        std::uint8_t status = reader.peek();
        if (status & 0x80)
            reader.next();
        else if (running != 0)
            status = running;  // running status: the data bytes of the last message's kind
        else
            break;

        if (status == 0xFF) {
            if (reader.atEnd())
                break;
            const std::uint8_t type = reader.next();
            const std::optional<quint32> length = reader.variableLength();
            // Checked before take(), which would otherwise be asked for bytes beyond the track.
            if (!length || *length > quint64(reader.left()))
                break;
            const QByteArrayView data = reader.take(*length);
            // Done before the end-of-track test, so that silence between the last note and the end
            // mark counts towards the duration.
            tracks.lastTick = std::max(tracks.lastTick, tick);
            if (type == kEndOfTrack)
                break;
            if (type == kTempo && data.size() >= 3) {
                // Three bytes, high one first: 07 A1 20 is 500000 microseconds a quarter note. A
                // tempo of zero is dropped, as it would make time stand still.
                const quint32 tempo = (quint32(std::uint8_t(data[0])) << 16) |
                                      (quint32(std::uint8_t(data[1])) << 8) | std::uint8_t(data[2]);
                if (tempo > 0)
                    tracks.tempos.push_back({tick, tempo});
            } else if (type == kText || type == kLyric) {
                tracks.texts.push_back({tick, track, type == kLyric, data.toByteArray()});
            } else if (type == kTrackName && name.isEmpty()) {
                // The first name that is not empty wins; later ones are ignored.
                name = data.toByteArray();
            }
        } else if (status == 0xF0 || status == 0xF7) {
            const std::optional<quint32> length = reader.variableLength();
            if (!length || *length > quint64(reader.left()))
                break;
            // System exclusive data is stepped over, which keeps the reader in step with the next
            // delta time.
            reader.take(*length);
        } else if (status > 0xF0) {
            // System messages have no place in a file; skip their data bytes.
            const int count = status == 0xF2 ? 2 : (status == 0xF1 || status == 0xF3) ? 1 : 0;
            if (reader.left() < count)
                break;
            reader.take(count);
        } else {
            // Set by channel messages alone. After 90 3C 40, an event with just 3E 40 is another
            // note-on for channel 1; meta events in between leave the status in force.
            running = status;
            const int count = dataBytesOf(status);
            if (reader.left() < count)
                break;
            // The mask keeps data bytes within 0 to 127 even when a damaged file sets their high
            // bit.
            ChannelMessage message{tick, status, std::uint8_t(reader.next() & 0x7F), 0};
            if (count == 2)
                message.data2 = reader.next() & 0x7F;
            tracks.messages.push_back(message);
            tracks.lastTick = std::max(tracks.lastTick, tick);
        }
    }
    // Reached by every way out of the loop, which keeps the names in step with the track numbers.
    tracks.trackNames.append(name);
}

// Ticks to microseconds: by the tempo in force at each tick, or by the SMPTE frame rate.
class TimeMap {
  public:
    TimeMap(std::uint16_t division, std::vector<Tempo> tempos) {
        if (division & 0x8000) {
            // The high byte is the negative frame rate and the low byte the ticks in a frame:
            // 0xE728 means 25 frames of 40 ticks, so 1000 microseconds a tick. ticksPerQuarter_
            // stays 0 here, which is how toMicroseconds tells the two kinds apart.
            const int frames = -int(std::int8_t(division >> 8));
            const double framesPerSecond = frames == 29 ? 29.97 : frames;
            microsecondsPerTick_ = 1e6 / (framesPerSecond * std::max(1, division & 0xFF));
            return;
        }
        ticksPerQuarter_ = division;
        std::stable_sort(tempos.begin(), tempos.end(),
                         [](const Tempo& a, const Tempo& b) { return a.tick < b.tick; });
        // A segment from tick 0 at the default tempo covers the time before the first tempo event
        // and guarantees that toMicroseconds finds a segment for any tick.
        segments_.push_back({0, 0, kDefaultTempo});
        for (const Tempo& tempo : tempos) {
            const Segment& last = segments_.back();
            // Each segment stores its own start time, so a lookup needs one segment and not the
            // sum of all before it. At 480 ticks a quarter and 500000 microseconds, a change at
            // tick 960 starts at 1000000.
            const double start = last.startUs + microseconds(last, tempo.tick);
            // Of several tempos at one tick the last one read holds, without an empty segment.
            // `last` must not be used after the push_back, which may move the segments.
            if (tempo.tick == last.startTick)
                segments_.back().tempo = tempo.microsecondsPerQuarter;
            else
                segments_.push_back({tempo.tick, start, tempo.microsecondsPerQuarter});
        }
    }

    qint64 toMicroseconds(quint64 tick) const {
        double us = 0;
        if (ticksPerQuarter_ == 0) {
            us = double(tick) * microsecondsPerTick_;
        } else {
            const auto after = std::upper_bound(
                segments_.begin(), segments_.end(), tick,
                [](quint64 t, const Segment& segment) { return t < segment.startTick; });
            // Never before the first segment, because that one starts at tick 0 and `after` is
            // therefore past it.
            const Segment& segment = *(after - 1);
            us = segment.startUs + microseconds(segment, tick);
        }
        return qint64(std::llround(std::min(us, kMaxMicroseconds)));
    }

  private:
    struct Segment {
        quint64 startTick;
        double startUs;
        quint32 tempo;
    };
    double microseconds(const Segment& segment, quint64 tick) const {
        // The tick must not lie before the segment's start, since the unsigned difference would
        // wrap round.
        return double(tick - segment.startTick) * segment.tempo / ticksPerQuarter_;
    }

    int ticksPerQuarter_ = 0;
    double microsecondsPerTick_ = 0;
    std::vector<Segment> segments_;
};

bool isWordsTrackName(const QByteArray& name) {
    return name.trimmed().compare("words", Qt::CaseInsensitive) == 0;
}

// The text events that carry the lyrics: a ".kar" keeps them as text events in its words
// track; other files as lyric events.
std::vector<TimedText> lyricEvents(const Tracks& tracks) {
    const auto isHeader = [](const TimedText& text) { return text.bytes.startsWith('@'); };
    std::vector<TimedText> chosen;
    // Three sources are tried in turn and the first that yields anything is used alone, so a file
    // holding the same words as both text and lyric events does not show them twice.
    for (const TimedText& text : tracks.texts) {
        if (!text.lyric && !isHeader(text) && isWordsTrackName(tracks.trackNames.value(text.track)))
            chosen.push_back(text);
    }
    if (!chosen.empty())
        return chosen;
    for (const TimedText& text : tracks.texts) {
        if (text.lyric)
            chosen.push_back(text);
    }
    if (!chosen.empty())
        return chosen;
    // A ".kar" whose words track is not named so: the text events of the track that holds
    // its '@' headers.
    const auto header = std::find_if(tracks.texts.begin(), tracks.texts.end(), isHeader);
    // With no '@' header either, the list is empty and the song has no lyrics; plain text events
    // may be mere remarks.
    if (header == tracks.texts.end())
        return chosen;
    for (const TimedText& text : tracks.texts) {
        if (text.track == header->track && !isHeader(text))
            chosen.push_back(text);
    }
    return chosen;
}

// Builds lines from the syllables: '\' starts a new page, '/' and line breaks a new line.
class LineBuilder {
  public:
    void add(qint64 timeUs, const QString& text) {
        qsizetype at = 0;
        // Marks count only at the start of a syllable; a slash further inside stays as text.
        while (at < text.size() &&
               (text[at] == QLatin1Char('\\') || text[at] == QLatin1Char('/'))) {
            breakLine(text[at] == QLatin1Char('\\'));
            ++at;
        }
        // The pair \r\n stands first in the pattern so that it counts as one break. The expression
        // is static to be compiled once and not for each syllable.
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
        const QStringList parts = text.mid(at).split(lineBreak);
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0)
                breakLine(false);
            const QString word = withoutControlCharacters(parts[i]);
            // All parts of one event get that event's time, cut down from microseconds to
            // milliseconds.
            if (!word.isEmpty())
                line_.words.append({timeUs / 1000, word});
        }
    }

    QList<LyricsLine> finish() {
        // The last line has no break after it, so it is closed here.
        breakLine(false);
        return lines_;
    }

  private:
    void breakLine(bool newPage) {
        if (!line_.words.isEmpty()) {
            // Taken before blank syllables are removed, so the line starts when its first syllable
            // does, even if that one is only a space.
            line_.startMs = line_.words.first().startMs;
            line_.newPage = pageNext_;
            // Only the outer ends are trimmed: blanks between syllables separate the words and
            // have to stay. A syllable left empty is then dropped, and a line without syllables is
            // not added.
            trimStart(line_.words.first().text);
            trimEnd(line_.words.last().text);
            line_.words.removeIf([](const LyricsWord& word) { return word.text.isEmpty(); });
            if (!line_.words.isEmpty())
                lines_.append(line_);
            pageNext_ = false;
        }
        line_ = LyricsLine();
        // A page mark is remembered across empty lines: a '\' followed at once by '/' still makes
        // the next line with words open a page.
        pageNext_ = pageNext_ || newPage;
    }

    QList<LyricsLine> lines_;
    LyricsLine line_;
    bool pageNext_ = true;  // the first line opens the first page
};

}  // namespace

std::optional<MidiFile> MidiFile::read(const QByteArray& bytes, QString* error) {
    const auto fail = [error](const char* reason) {
        if (error)
            *error = QString::fromLatin1(reason);
        return std::nullopt;
    };
    if (bytes.size() > kMaxBytes)
        return fail("The file is too large for a MIDI song.");
    // A RIFF MIDI file (".rmi") wraps the standard file.
    QByteArrayView view(bytes);
    if (view.startsWith("RIFF")) {
        const qsizetype header = view.indexOf("MThd");
        // Without an "MThd" inside, the view still begins with "RIFF" and the check below turns it
        // down.
        if (header > 0)
            view = view.sliced(header);
    }
    const QList<Chunk> chunks = chunksOf(view);
    // The six bytes asked for here cover the three header fields, which are read without further
    // checks.
    if (chunks.isEmpty() || chunks.first().id != "MThd" || chunks.first().body.size() < 6)
        return fail("The file is not a standard MIDI file.");
    ByteReader header(chunks.first().body);
    const quint32 format = header.bigEndian(2);
    header.bigEndian(2);  // the number of tracks: the chunks that are there count
    const auto division = std::uint16_t(header.bigEndian(2));
    if (format > 1)
        return fail("MIDI files of format 2 (independent songs) are not played.");
    // A zero division must not get through: it would be a divisor, and TimeMap takes a zero
    // ticksPerQuarter_ to mean SMPTE time.
    if (division == 0 || ((division & 0x8000) && (division & 0xFF) == 0))
        return fail("The MIDI file gives no time division.");

    Tracks tracks;
    int track = 0;
    for (const Chunk& chunk : chunks) {
        // Only track chunks are numbered, so the number matches the track's place in trackNames;
        // chunks of other kinds are passed over.
        if (chunk.id == "MTrk")
            readTrack(chunk.body, track++, tracks);
    }

    MidiFile file;
    const TimeMap time(division, tracks.tempos);
    // Merges the tracks into one stream. The sort must be stable, so that messages at the same
    // tick keep their order, such as a program change ahead of the note it applies to.
    std::stable_sort(
        tracks.messages.begin(), tracks.messages.end(),
        [](const ChannelMessage& a, const ChannelMessage& b) { return a.tick < b.tick; });
    file.events_.reserve(tracks.messages.size());
    for (const ChannelMessage& message : tracks.messages) {
        const MidiEvent event{time.toMicroseconds(message.tick), message.status, message.data1,
                              message.data2};
        file.hasNotes_ = file.hasNotes_ || event.isNoteOn();
        file.events_.push_back(event);
    }
    file.durationUs_ = time.toMicroseconds(tracks.lastTick);

    std::vector<TimedText> words = lyricEvents(tracks);
    // LineBuilder takes the syllables as they come, so they have to be in time order; those at one
    // tick keep their order in the file.
    std::stable_sort(words.begin(), words.end(),
                     [](const TimedText& a, const TimedText& b) { return a.tick < b.tick; });
    QByteArray allText;
    // Headers and remarks are included because more text gives a surer guess than the syllables
    // alone, and one answer keeps all texts of the file alike.
    for (const TimedText& text : tracks.texts)
        allText += text.bytes;
    const LegacyEncoding encoding = guessLegacyEncoding(allText);

    QStringList titleLines;
    for (const TimedText& text : tracks.texts) {
        if (text.lyric || text.bytes.size() < 2 || text.bytes[0] != '@')
            continue;
        // "@TMy Song" gives the letter T and the value "My Song"; a lower-case letter goes to the
        // same entry.
        const QString letter = QString(QLatin1Char(text.bytes[1])).toUpper();
        const QString value =
            withoutControlCharacters(decodeLegacyText(text.bytes.mid(2), encoding)).trimmed();
        // The lookup creates an empty entry for a new letter. Repeated headers are joined by line
        // breaks, while each T value also becomes a title line of its own.
        QString& joined = file.headers_[letter];
        joined += joined.isEmpty() ? value : QLatin1Char('\n') + value;
        if (letter == QLatin1String("T") && !value.isEmpty())
            titleLines.append(value);
    }

    LineBuilder lines;
    for (const TimedText& text : words)
        lines.add(time.toMicroseconds(text.tick), decodeLegacyText(text.bytes, encoding));
    // The lines come without ends of their own; the timeline derives them from the starts of the
    // lines that follow.
    file.lyrics_ = LyricsTimeline(titleLines, lines.finish());
    return file;
}

}  // namespace reelvista::karaoke

/*
 * Builds MIDI files in memory, reads them with MidiFile::read() and checks the events, the lyrics
 * and the headers that come out. Event times are in microseconds, while the lyrics timeline counts
 * milliseconds. One group of tests covers time: tempo changes and SMPTE divisions. Another covers
 * words, from KAR text events or lyric events and in several encodings. The rest feeds refused,
 * damaged and cut-off input, where a file with a usable header keeps the events read before the
 * damage.
 */
#include <gtest/gtest.h>

#include <QStringEncoder>

#include <algorithm>

#include "playback/karaoke/MidiFile.h"
#include "tests/karaoke/KarSong.h"
#include "tests/karaoke/MidiWriter.h"

using reelvista::karaoke::MidiEvent;
using reelvista::karaoke::MidiFile;
using reelvista::test::karSong;
using reelvista::test::midiFile;
using reelvista::test::MidiTrack;

namespace {

std::vector<qint64> noteOnTimes(const MidiFile& file) {
    std::vector<qint64> times;
    for (const MidiEvent& event : file.events())
        if (event.isNoteOn())
            times.push_back(event.timeUs);
    return times;
}

QStringList lineTexts(const MidiFile& file) {
    QStringList texts;
    for (const auto& line : file.lyrics().lines())
        texts << line.text;
    return texts;
}

TEST(MidiFile, HonoursEveryTempoChange) {
    QString error;
    const auto file = MidiFile::read(karSong(), &error);
    ASSERT_TRUE(file) << error.toStdString();
    // The step between notes halves from 500'000 to 250'000 after the third one, as the tempo
    // doubles; a reader that used one tempo throughout would get the last two wrong.
    EXPECT_EQ(noteOnTimes(*file),
              (std::vector<qint64>{0, 500'000, 1'000'000, 1'250'000, 1'500'000}));
    EXPECT_EQ(file->durationUs(), 1'625'000);  // the last note's end
    EXPECT_TRUE(file->hasNotes());
}

TEST(MidiFile, KarWordsMakePagesAndLinesWithWordTimes) {
    const auto file = MidiFile::read(karSong());
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->hasLyrics());
    EXPECT_EQ(lineTexts(*file), QStringList({QStringLiteral("Hello"), QStringLiteral("world"),
                                             QStringLiteral("Second"), QStringLiteral("end")}));
    const auto& lines = file->lyrics().lines();
    EXPECT_EQ(lines[0].startMs, 0);
    // In KAR text a leading backslash starts a page and a slash starts a line; the first line and
    // "Second" open pages here.
    EXPECT_TRUE(lines[0].newPage);
    EXPECT_EQ(lines[1].startMs, 500);
    EXPECT_FALSE(lines[1].newPage);
    EXPECT_EQ(lines[2].startMs, 1000);
    EXPECT_TRUE(lines[2].newPage);
    EXPECT_EQ(lines[3].startMs, 1500);  // the last lyric, after the tempo change
    ASSERT_EQ(lines[0].words.size(), 2);
    EXPECT_EQ(lines[0].words[1].startMs, 250);
    ASSERT_EQ(lines[2].words.size(), 2);
    EXPECT_EQ(lines[2].words[1].startMs, 1125);
}

TEST(MidiFile, KarHeadersGiveTheTitleLines) {
    const auto file = MidiFile::read(karSong());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->lyrics().titleLines(),
              QStringList({QStringLiteral("First Song"), QStringLiteral("The Singers")}));
    EXPECT_EQ(file->headers().value(QStringLiteral("L")), QStringLiteral("ENGL"));
    EXPECT_EQ(file->headers().value(QStringLiteral("I")), QStringLiteral("Made by a test"));
    EXPECT_EQ(file->headers().value(QStringLiteral("K")), QStringLiteral("MIDI KARAOKE FILE"));
    // A repeated header keeps its values joined by line breaks, in file order, and these become
    // the title lines.
    EXPECT_EQ(file->headers().value(QStringLiteral("T")),
              QStringLiteral("First Song\nThe Singers"));
}

TEST(MidiFile, LyricEventsWithRunningStatusInFormatZero) {
    MidiTrack track;
    // At 60 beats a minute and 96 ticks a beat, tick 96 is 1 s and tick 288 is 3 s. Running status
    // leaves out a status byte equal to the one before, so the reader has to remember it.
    track.withRunningStatus(true).bpm(60);  // a beat a second
    track.at(0).lyric("Twin").noteOn(0, 60).at(96).lyric("kle\r").noteOn(0, 62);
    track.at(192).lyric("lit").noteOn(0, 64).at(288).lyric("tle\n").noteOff(0, 64);
    track.at(384).text("a comment that is no lyric");
    const auto file = MidiFile::read(midiFile(0, 96, {track.chunk()}));
    ASSERT_TRUE(file);
    EXPECT_EQ(noteOnTimes(*file), (std::vector<qint64>{0, 1'000'000, 2'000'000}));
    // Both "\r" and "\n" at the end of a syllable close a line, and neither stays in the text. The
    // plain text event at tick 384 adds no line beside the lyric events.
    EXPECT_EQ(lineTexts(*file), QStringList({QStringLiteral("Twinkle"), QStringLiteral("little")}));
    EXPECT_EQ(file->lyrics().lines()[1].words[1].startMs, 3000);
}

TEST(MidiFile, ChineseWordsInGb18030AndUtf8) {
    QStringEncoder gb("GB18030");
    for (bool utf8 : {false, true}) {
        // One encoder serves all the calls, which works because each text holds whole characters
        // and leaves nothing over for the next.
        const auto bytes = [&](const QString& text) {
            return utf8 ? text.toUtf8() : QByteArray(gb(text));
        };
        MidiTrack words;
        words.name("Words").text("@T" + bytes(QStringLiteral("月亮代表我的心")));
        words.at(0)
            .text(bytes(QStringLiteral("\\你问")))
            .at(96)
            .text(bytes(QStringLiteral("我爱你")));
        MidiTrack notes;
        notes.noteOn(0, 60).at(96).noteOff(0, 60);
        const auto file = MidiFile::read(midiFile(1, 96, {words.chunk(), notes.chunk()}));
        ASSERT_TRUE(file);
        EXPECT_EQ(lineTexts(*file), QStringList({QStringLiteral("你问我爱你")})) << utf8;
        EXPECT_EQ(file->lyrics().titleLines(), QStringList({QStringLiteral("月亮代表我的心")}));
    }
}

TEST(MidiFile, WesternWordsInWindows1252) {
    MidiTrack words;
    // 0xE9 followed by a blank is valid in neither UTF-8 nor GB18030, while Windows-1252 has é
    // there and è at 0xE8. The hex escapes end at the blank and at "m", which are no hex digits.
    words.name("Words").text("\\Caf\xE9 ").at(96).text("cr\xE8me");
    const auto file = MidiFile::read(midiFile(1, 96, {words.chunk()}));
    ASSERT_TRUE(file);
    EXPECT_EQ(lineTexts(*file), QStringList({QStringLiteral("Café crème")}));
}

// A division with its top bit set counts frames: the high byte holds the negative frame rate, 256
// - 25 = 0xE7, and the low byte the ticks a frame, 0x28. Tick 1500 is thus 1.5 s whatever the
// tempo; at 30 beats a minute a beat would last 2 s.
TEST(MidiFile, SmpteDivisionCountsFramesAndTicks) {
    MidiTrack track;
    track.bpm(30);  // no meaning under SMPTE time
    track.at(1500).noteOn(9, 38).at(2000).noteOff(9, 38);
    // 25 frames a second, 40 ticks a frame: a thousand ticks a second.
    const int division = (0x100 - 25) << 8 | 40;
    const auto file = MidiFile::read(midiFile(0, division, {track.chunk()}));
    ASSERT_TRUE(file);
    EXPECT_EQ(noteOnTimes(*file), std::vector<qint64>{1'500'000});
}

TEST(MidiFile, ChannelMessagesAreKeptAndOthersSkipped) {
    MidiTrack track;
    track.program(3, 40).controller(3, 7, 90).pitchBend(3, 0x2345);
    track.sysex(QByteArray("\x7E\x7F\x09\x01\xF7", 5));
    track.meta(0x7F, QByteArray("vendor data"));  // unknown meta
    track.raw(QByteArray("\xD3\x40", 2));         // channel pressure
    track.at(10).noteOn(3, 70, 0);                // a note on with velocity 0 ends a note
    const auto file = MidiFile::read(midiFile(0, 96, {track.chunk()}));
    ASSERT_TRUE(file);
    const auto& events = file->events();
    // Program, controller, bend, pressure and the note's end make five; the system exclusive and
    // the unknown meta event leave nothing behind. They must still be skipped by their exact
    // lengths, or the messages after them would be misread.
    ASSERT_EQ(events.size(), 5u);
    // The high half of the status is the kind of message and the low half the channel, counted
    // from 0.
    EXPECT_EQ(events[0].status, 0xC3);
    EXPECT_EQ(events[0].data1, 40);
    EXPECT_EQ(events[1].status, 0xB3);
    EXPECT_EQ(events[2].status, 0xE3);
    // A bend is sent as two 7-bit halves, the low one first: 0x2345 splits into 0x45 and 0x46, and
    // 0x46 << 7 is 0x2300.
    EXPECT_EQ(events[2].data1 | (events[2].data2 << 7), 0x2345);
    EXPECT_EQ(events[3].status, 0xD3);
    EXPECT_TRUE(events[4].isNoteOff());
    EXPECT_FALSE(file->hasNotes());
}

TEST(MidiFile, MidiWithLyricsButNoNotesAndKarWithoutLyricsAreTold) {
    MidiTrack lyricsOnly;
    lyricsOnly.lyric("la").at(96).lyric("la");
    // Words without notes and notes without words are both read; the caller has to ask hasNotes()
    // and hasLyrics() to tell them apart.
    const auto silent = MidiFile::read(midiFile(0, 96, {lyricsOnly.chunk()}));
    ASSERT_TRUE(silent);
    EXPECT_FALSE(silent->hasNotes());
    EXPECT_TRUE(silent->hasLyrics());

    MidiTrack notes;
    notes.text("Copyright nobody").noteOn(0, 60).at(96).noteOff(0, 60);
    const auto wordless = MidiFile::read(midiFile(0, 96, {notes.chunk()}));
    ASSERT_TRUE(wordless);
    EXPECT_TRUE(wordless->hasNotes());
    EXPECT_FALSE(wordless->hasLyrics());
}

struct RefusedCase {
    const char* name;
    QByteArray bytes;
};

TEST(MidiFile, RefusesWhatIsNoSongOfFormatZeroOrOne) {
    MidiTrack track;
    track.noteOn(0, 60).at(96).noteOff(0, 60);
    // A MIDI header holds six bytes, so four are too few. "track first" is a sound track chunk
    // with no header before it.
    const RefusedCase cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("this is not a MIDI file at all")},
        {"format 2", midiFile(2, 96, {track.chunk()})},
        {"no division", midiFile(1, 0, {track.chunk()})},
        {"short header", MidiTrack::chunkOf("MThd", QByteArray(4, '\0'))},
        {"track first", track.chunk()},
    };
    for (const RefusedCase& c : cases) {
        // A fresh string for each case, so a message left from the case before can't pass for this
        // one's.
        QString error;
        EXPECT_FALSE(MidiFile::read(c.bytes, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}

TEST(MidiFile, RiffWrappedFileIsRead) {
    MidiTrack track;
    track.noteOn(0, 60).at(96).noteOff(0, 60);
    const QByteArray smf = midiFile(0, 96, {track.chunk()});
    // Twenty bytes: "RIFF", a size, "RMID", "data" and a size. The length is given because of the
    // zero bytes inside. Both sizes are zero here, so the reader must find the song without
    // relying on them.
    const QByteArray riff = QByteArray("RIFF\0\0\0\0RMIDdata\0\0\0\0", 20) + smf;
    const auto file = MidiFile::read(riff);
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->hasNotes());
}

TEST(MidiFile, DamagedLengthsKeepWhatCameBefore) {
    MidiTrack first;
    first.noteOn(0, 60).at(96).noteOff(0, 60);
    MidiTrack second;
    second.at(48).noteOn(1, 64).at(96).noteOff(1, 64);

    // The second track claims far more than the file holds.
    auto file = MidiFile::read(midiFile(1, 96, {first.chunk(), second.chunk(0x7FFFFFFF)}));
    ASSERT_TRUE(file);
    // With no tempo event a beat lasts 500'000 µs, so tick 48 of 96 is 250'000. The note of the
    // second track is read in spite of its false length.
    EXPECT_EQ(noteOnTimes(*file), (std::vector<qint64>{0, 250'000}));

    // A meta event longer than its track; a delta time that runs off the end.
    MidiTrack broken;
    // 8F FF FF 7F is a length in 7-bit groups, 33,554,431 bytes, with three bytes behind it. The
    // literal is split because "\x7Fabc" would be read as one escape.
    broken.noteOn(0, 60).raw(
        QByteArray("\xFF\x01\x8F\xFF\xFF\x7F"
                   "abc",
                   9));
    file = MidiFile::read(midiFile(0, 96, {broken.chunkWithoutEnd()}));
    ASSERT_TRUE(file);
    EXPECT_EQ(noteOnTimes(*file), std::vector<qint64>{0});
    // Delta 0, a note on for key 60, then two bytes that both announce another one where the track
    // ends, so the second delta is never complete.
    const QByteArray runOff("\x00\x90\x3C\x40\x81\x82", 6);
    file = MidiFile::read(midiFile(0, 96, {MidiTrack::chunkOf("MTrk", runOff)}));
    ASSERT_TRUE(file);
    EXPECT_EQ(noteOnTimes(*file), std::vector<qint64>{0});

    // A data byte with no status before it ends the track.
    file = MidiFile::read(
        midiFile(0, 96, {MidiTrack::chunkOf("MTrk", QByteArray("\x00\x40\x40", 3))}));
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->events().empty());
}

TEST(MidiFile, EveryCutOfASongReadsWithoutHarm) {
    const QByteArray song = karSong();
    // Runs from the empty file to the whole song, so each header, length and event is cut at each
    // of its bytes. Refusing a cut is as good as reading it; what is read must still be in time
    // order and have no empty lines.
    for (qsizetype length = 0; length <= song.size(); ++length) {
        const auto file = MidiFile::read(song.left(length));
        if (!file)
            continue;
        const auto& events = file->events();
        EXPECT_TRUE(std::is_sorted(
            events.begin(), events.end(),
            [](const MidiEvent& a, const MidiEvent& b) { return a.timeUs < b.timeUs; }))
            << length;
        for (const auto& line : file->lyrics().lines())
            EXPECT_FALSE(line.text.isEmpty()) << length;
    }
}

}  // namespace

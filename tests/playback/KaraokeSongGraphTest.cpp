// Karaoke songs on the real graph: the CD+G graphics, zipped or beside their sound, and the
// lyrics of LRC and MIDI songs, checked by what the pictures show at chosen times of the
// sound, while paused, after seeks and at the speed steps; the sound by a tone probe.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QSignalSpy>

#include <functional>
#include <ostream>

#include "playback/GstMediaGraph.h"
#include "playback/MidiSource.h"
#include "playback/VideoOutput.h"
#include "playback/balancer/TBalancer.h"
#include "playback/karaoke/LrcDocument.h"
#include "playback/karaoke/MidiFile.h"
#include "playback/songs/LyricsPictures.h"
#include "tests/karaoke/KarSong.h"
#include "tests/karaoke/KaraokeSongs.h"
#include "tests/karaoke/MidiWriter.h"
#include "tests/karaoke/ZipWriter.h"
#include "tests/support/RenderSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ToneProbe.h"

using namespace reelvista::playback;
using namespace reelvista::test;
using reelvista::TAudioChannel;
using namespace std::chrono_literals;

namespace {

QRgb cdgRgb(int colour) {
    static constexpr QRgb kColours[] = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                        0xFFFFFFFF, 0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF};
    return kColours[colour];
}

class KaraokeSongGraph : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        sound_ = existingFixture("karaoke_lr.mp3");
    }

    // The song's picture once the pipeline, paused, has gone to the time.
    QImage pictureAt(qint64 ms) {
        const quint64 before = output_.framesDelivered();
        graph_.seek(ms * 10'000);
        if (!waitUntil([&] {
                return output_.framesDelivered() > before && graph_.pendingCommands() == 0;
            }))
            return {};
        return output_.takeFrame().image.copy();
    }
    QRgb colourAt(const QImage& picture, int x, int y) { return picture.pixel(x, y) | 0xFF000000; }

    // What the colour clock showed while the song played for 1.6 s: the colours seen, the
    // pictures sampled, those not of the position the graph reported (a colour one change
    // behind or ahead is right only close to the change), and how fast the position ran
    // against the wall clock.
    struct ClockWatch {
        QSet<QRgb> colours;
        int samples = 0;
        QStringList wrong;
        double played = 0;
    };
    ClockWatch watchColourClock() {
        constexpr qint64 kSlack = 120;
        ClockWatch watch;
        QElapsedTimer clock;
        clock.start();
        const qint64 firstPosition = graph_.positionMs();
        while (clock.elapsed() < 1600) {
            processEventsFor(40ms);
            const qint64 position = graph_.positionMs();
            const QImage picture = output_.takeFrame().image;
            if (picture.isNull())
                continue;
            const QRgb shown = picture.pixel(150, 100) | 0xFF000000;
            watch.colours.insert(shown);
            ++watch.samples;
            if (shown != cdgRgb(colourClockAt(position)) &&
                shown != cdgRgb(colourClockAt(position - kSlack)) &&
                shown != cdgRgb(colourClockAt(position + kSlack)))
                watch.wrong << QStringLiteral("%1 at %2 ms").arg(shown, 0, 16).arg(position);
        }
        watch.played = double(graph_.positionMs() - firstPosition) / clock.elapsed();
        return watch;
    }

    QString cdgPair(const QString& name, const QByteArray& graphics) {
        folder_.copy(sound_, name + QStringLiteral(".mp3"));
        return folder_.write(name + QStringLiteral(".cdg"), graphics);
    }

    SongFolder folder_;
    QString sound_;
    VideoOutput output_{VideoOutputKind::Window};
    ToneProbe probe_;
    GstMediaGraph graph_{
        GraphSinks{[this] { return output_.makeSink(); }, [this] { return probe_.makeSink(); }}};
};

TEST_F(KaraokeSongGraph, CdgPicturesFollowTheSong) {
    const QString song = cdgPair(QStringLiteral("song"), cdgTestSong());
    ASSERT_TRUE(renderAndWait(graph_, song)) << graph_.errorText().toStdString();
    EXPECT_EQ(graph_.durationMs() / 1000, 8);

    const QImage red = pictureAt(900);
    ASSERT_EQ(red.size(), QSize(300, 216));
    EXPECT_EQ(colourAt(red, 150, 100), cdgRgb(kRed));
    const QImage green = pictureAt(1100);
    EXPECT_EQ(colourAt(green, 150, 100), cdgRgb(kGreen));
    EXPECT_EQ(colourAt(green, 62, 65), cdgRgb(kGreen));
    const QImage tiled = pictureAt(1700);
    EXPECT_EQ(colourAt(tiled, 62, 65), cdgRgb(kBlue));
    EXPECT_EQ(colourAt(tiled, 68, 65), cdgRgb(kGreen));
    const QImage scrolled = pictureAt(2200);
    EXPECT_EQ(colourAt(scrolled, 62, 65), cdgRgb(kGreen));
    EXPECT_EQ(colourAt(scrolled, 68, 65), cdgRgb(kBlue));
    EXPECT_EQ(colourAt(scrolled, 2, 2), cdgRgb(kGreen));
    const QImage bordered = pictureAt(2700);
    EXPECT_EQ(colourAt(bordered, 2, 2), cdgRgb(kWhite));
    EXPECT_EQ(colourAt(bordered, 68, 65), cdgRgb(kBlue));
    const QImage xored = pictureAt(3200);
    EXPECT_EQ(colourAt(xored, 68, 65), cdgRgb(kGreen));
    // Back before the preset: the packets are replayed from the start.
    EXPECT_EQ(colourAt(pictureAt(500), 150, 100), cdgRgb(kRed));
    EXPECT_EQ(colourAt(pictureAt(1600), 62, 65), cdgRgb(kBlue));
}

// While the song plays, at normal speed and at the two speed steps, the picture shown is the
// one of the sound's time: the colour clock's screen at the position the graph reports, and
// the song runs at the rate asked for.
TEST_F(KaraokeSongGraph, CdgPicturesKeepTimeAtEverySpeed) {
    const QString song = cdgPair(QStringLiteral("clock"), cdgColourClock());
    ASSERT_TRUE(renderAndWait(graph_, song)) << graph_.errorText().toStdString();
    ASSERT_TRUE(graph_.play());
    for (const double rate : {1.0, 2.0, 0.5}) {
        SCOPED_TRACE(rate);
        graph_.seek(500 * 10'000);
        graph_.setRate(rate);
        ASSERT_TRUE(waitUntil([&] { return graph_.pendingCommands() == 0; }));
        ASSERT_TRUE(waitUntil([&] { return graph_.positionMs() >= 600; }));
        const ClockWatch watch = watchColourClock();
        EXPECT_NEAR(watch.played, rate, rate * 0.15);
        EXPECT_GE(watch.samples, 20);
        EXPECT_GE(watch.colours.size(), rate < 1 ? 2 : 3);
        EXPECT_TRUE(watch.wrong.isEmpty()) << watch.wrong.join(QStringLiteral(", ")).toStdString();
    }
}

// A seek while the song plays, forward and back, and the pictures go on from there with the
// sound: the colour clock shows the screen of the position the graph reports.
TEST_F(KaraokeSongGraph, CdgPicturesGoOnAfterASeekWhilePlaying) {
    const QString song = cdgPair(QStringLiteral("clock"), cdgColourClock());
    ASSERT_TRUE(renderAndWait(graph_, song)) << graph_.errorText().toStdString();
    ASSERT_TRUE(graph_.play());
    ASSERT_TRUE(waitUntil([&] { return graph_.positionMs() >= 300; }));
    for (const qint64 target : {2500, 800}) {
        SCOPED_TRACE(target);
        graph_.seek(target * 10'000);
        ASSERT_TRUE(waitUntil([&] { return graph_.pendingCommands() == 0; }));
        ASSERT_TRUE(waitUntil([&] { return std::abs(graph_.positionMs() - target) < 300; }));
        const ClockWatch watch = watchColourClock();
        EXPECT_GE(watch.colours.size(), 3);
        EXPECT_TRUE(watch.wrong.isEmpty()) << watch.wrong.join(QStringLiteral(", ")).toStdString();
    }
}

// With the key shifted, and with the tempo changed as well, the pictures stay with the sound:
// the colour clock shows the screen of the position the graph reports, which runs at the
// tempo's pace.
TEST_F(KaraokeSongGraph, CdgPicturesKeepTimeInAnotherKeyAndTempo) {
    const QString song = cdgPair(QStringLiteral("clock"), cdgColourClock());
    ASSERT_TRUE(renderAndWait(graph_, song)) << graph_.errorText().toStdString();
    ASSERT_TRUE(graph_.play());
    // Each case changes the tempo too: a seek alone while the song plays leaves the pictures
    // standing, with or without a key (the seek is followed by a second flush here, as in the
    // speed test above).
    for (const KeyTempo keyTempo : {KeyTempo{2, 95}, KeyTempo{-3, 80}, KeyTempo{4, 120}}) {
        SCOPED_TRACE(keyTempo.semitones * 1000 + keyTempo.tempoPercent);
        graph_.seek(500 * 10'000);
        graph_.setKeyTempo(keyTempo);
        ASSERT_TRUE(waitUntil([&] { return graph_.pendingCommands() == 0; }));
        ASSERT_TRUE(waitUntil([&] { return graph_.positionMs() >= 600; }));
        const ClockWatch watch = watchColourClock();
        EXPECT_NEAR(watch.played, keyTempo.tempoFactor(), 0.12);
        EXPECT_GE(watch.samples, 20);
        EXPECT_TRUE(watch.wrong.isEmpty()) << watch.wrong.join(QStringLiteral(", ")).toStdString();
    }
}

// A MIDI song moves its own notes: the graph leaves its sound as it comes.
TEST_F(KaraokeSongGraph, AMidiSongIsTransposedByItsNotes) {
    const QString song = folder_.write(QStringLiteral("song.kar"), karSong());
    ASSERT_TRUE(renderAndWait(graph_, song)) << graph_.errorText().toStdString();
    ASSERT_TRUE(graph_.play());
    graph_.setKeyTempo({3, 100});
    EXPECT_EQ(graph_.keyTempoFilter().pitch(), 1.0);
    // A file's sound is shifted instead.
    ASSERT_TRUE(renderAndWait(graph_, sound_));
    EXPECT_NEAR(graph_.keyTempoFilter().pitch(), (KeyTempo{3, 100}).pitchFactor(), 1e-9);
}

// The multiplex song carries 440 Hz on the left and 880 Hz on the right: the channel modes
// of the balancer apply to a karaoke song's sound as to any file's.
TEST_F(KaraokeSongGraph, ChannelModesApplyToTheSongsSound) {
    reelvista::TBalancer balancer("Bal_KTV1");
    balancer.setFilterGraph(&graph_);
    const QString song = cdgPair(QStringLiteral("multiplex"), cdgTestSong());
    ASSERT_TRUE(renderAndWait(graph_, song)) << graph_.errorText().toStdString();
    ASSERT_TRUE(graph_.play());
    const auto hears = [&](double left, double right) {
        return waitUntil(
            [&] {
                return std::abs(probe_.leftHz() - left) < left * 0.05 &&
                       std::abs(probe_.rightHz() - right) < right * 0.05;
            },
            5s);
    };
    ASSERT_TRUE(hears(440, 880)) << probe_.leftHz() << " " << probe_.rightHz();
    const std::tuple<TAudioChannel, double, double> modes[] = {
        {TAudioChannel::acLeft, 880, 880},
        {TAudioChannel::acRight, 440, 440},
        {TAudioChannel::acStereo, 440, 880},
    };
    for (const auto& [mode, left, right] : modes) {
        graph_.seek(0);
        balancer.setAudioChannel(mode);
        EXPECT_TRUE(hears(left, right))
            << int(mode) << ": " << probe_.leftHz() << " " << probe_.rightHz();
    }
    balancer.setFilterGraph(nullptr);
}

// Shown larger, the CD+G screen is scaled pixel by pixel: every pixel of the picture is one of
// the screen's colours, never a blend at the edge of a tile.
TEST_F(KaraokeSongGraph, CdgPicturesAreScaledPixelSharp) {
    output_.setShownArea(QSize(900, 700));
    const QString song = cdgPair(QStringLiteral("sharp"), cdgTestSong());
    ASSERT_TRUE(renderAndWait(graph_, song)) << graph_.errorText().toStdString();
    graph_.seek(1'700 * 10'000);
    ASSERT_TRUE(waitUntil([&] { return output_.takeFrame().image.size() == QSize(900, 648); }));
    const VideoFrame frame = output_.takeFrame();
    EXPECT_TRUE(frame.sharp);
    EXPECT_EQ(frame.picture.size, QSize(300, 216));
    // Three times larger: the blue tile (pixels 60…65, 60…71) covers 180…197, 180…215.
    const QImage& picture = frame.image;
    for (int x = 170; x < 210; ++x) {
        const QRgb pixel = picture.pixel(x, 190) | 0xFF000000;
        EXPECT_EQ(pixel, cdgRgb(x >= 180 && x < 198 ? kBlue : kGreen)) << "x " << x;
    }
}

// A lyrics song sends a picture when what is shown changes, not a stream of video frames.
TEST_F(KaraokeSongGraph, LyricsPicturesAreSentOnlyWhenTheyChange) {
    folder_.copy(sound_, QStringLiteral("few.mp3"));
    const QString song = folder_.write(QStringLiteral("few.lrc"), lrcTestLyrics().toUtf8());
    ASSERT_TRUE(renderAndWait(graph_, song)) << graph_.errorText().toStdString();
    const quint64 before = output_.framesDelivered();
    ASSERT_TRUE(graph_.play());
    ASSERT_TRUE(waitUntil([&] { return graph_.positionMs() >= 4000; }, 10s));
    // From 0 to 4 s: the title, four words, the end of the first line, the second line and
    // its first characters: about ten pictures, where a video of 25 frames a second has 100.
    const quint64 sent = output_.framesDelivered() - before;
    EXPECT_GE(sent, 6u);
    EXPECT_LE(sent, 16u);
}

// The lyrics picture at a time: the one the song's lyrics paint there, drawn by the graph's
// own pictures at 1280×720.
QImage expectedLyrics(const reelvista::karaoke::LyricsTimeline& timeline, qint64 ms) {
    songs::LyricsPictures pictures(timeline);
    pictures.seek(ms * 1'000'000);
    QImage picture(pictures.pictureSize(), QImage::Format_RGB32);
    pictures.paint(picture);
    return picture;
}

bool isSung(QRgb pixel) {
    return qBlue(pixel) - qRed(pixel) > 60;
}

// The rightmost column of the current line's band that holds a sung pixel; -1 for none.
int sungExtent(const QImage& picture) {
    const QRect band = reelvista::karaoke::LyricsPainter::currentLineBand(picture.size());
    for (int x = band.right(); x >= band.left(); --x)
        for (int y = band.top(); y <= band.bottom(); ++y)
            if (isSung(picture.pixel(x, y)))
                return x;
    return -1;
}

class LrcSongGraph : public KaraokeSongGraph, public ::testing::WithParamInterface<const char*> {};

// The same lyrics in UTF-8 (with its mark) and in GB18030 show the same pictures: the titles
// first, then the line with the sung part growing word by word, then the next line.
TEST_P(LrcSongGraph, LyricsAreShownInTimeWithTheSound) {
    const QString encoding = QString::fromLatin1(GetParam());
    const QByteArray bytes = encoding == QLatin1String("gb18030")
                                 ? inGb18030(lrcTestLyrics())
                                 : "\xEF\xBB\xBF" + lrcTestLyrics().toUtf8();
    folder_.copy(sound_, QStringLiteral("歌曲.mp3"));
    const QString song = folder_.write(QStringLiteral("歌曲.lrc"), bytes);
    const auto lyrics = reelvista::karaoke::LrcDocument::parse(bytes);
    ASSERT_TRUE(lyrics);
    ASSERT_TRUE(renderAndWait(graph_, song)) << graph_.errorText().toStdString();

    for (const qint64 ms : {500, 1200, 1700, 2700, 3200, 4500, 6500}) {
        const QImage shown = pictureAt(ms);
        ASSERT_EQ(shown.size(), QSize(1280, 720)) << ms;
        EXPECT_TRUE(shown == expectedLyrics(lyrics->timeline(), ms)) << "at " << ms << " ms";
    }
    // The title before the first line; the sung part grows; the whole line is sung at its end.
    EXPECT_EQ(sungExtent(pictureAt(500)), -1);
    const int first = sungExtent(pictureAt(1200));
    const int second = sungExtent(pictureAt(1700));
    const int last = sungExtent(pictureAt(2700));
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);
    EXPECT_GT(last, second);
}

INSTANTIATE_TEST_SUITE_P(Encodings, LrcSongGraph, ::testing::Values("utf8", "gb18030"));

// A KAR song is synthesised through its tempo change (120, then 240 bpm): its length is its
// last note's end and the release after it, its lyrics are shown in time, a seek synthesises
// from the new place, and it is heard.
TEST_F(KaraokeSongGraph, KarSongIsSynthesisedWithItsLyrics) {
    const QString song = folder_.write(QStringLiteral("song.kar"), karSong());
    const auto midi = reelvista::karaoke::MidiFile::read(karSong());
    ASSERT_TRUE(midi);
    ASSERT_TRUE(renderAndWait(graph_, song)) << graph_.errorText().toStdString();
    EXPECT_NEAR(graph_.durationMs(), 1625 + 2000, 30);
    for (const qint64 ms : {100, 300, 700, 1100, 1300, 1600, 1200, 200}) {
        const QImage shown = pictureAt(ms);
        ASSERT_EQ(shown.size(), QSize(1280, 720)) << ms;
        EXPECT_TRUE(shown == expectedLyrics(midi->lyrics(), ms)) << "at " << ms << " ms";
    }
    graph_.seek(0);
    ASSERT_TRUE(graph_.play());
    EXPECT_TRUE(waitUntil([&] { return probe_.leftHz() > 50 && probe_.rightHz() > 50; }, 5s));
    QSignalSpy complete(&graph_, &MediaGraph::graphComplete);
    EXPECT_TRUE(waitUntil([&] { return complete.count() == 1; }, 10s));
}

// A ".mid" without lyrics plays as music, on a black picture.
TEST_F(KaraokeSongGraph, MidiWithoutLyricsPlaysAsMusic) {
    MidiTrack notes;
    notes.program(0, 0).noteOn(0, 60).at(960).noteOff(0, 60);
    const QString song =
        folder_.write(QStringLiteral("tune.MID"), midiFile(0, 480, {notes.chunk()}));
    ASSERT_TRUE(renderAndWait(graph_, song)) << graph_.errorText().toStdString();
    const QImage shown = pictureAt(500);
    ASSERT_EQ(shown.size(), QSize(1280, 720));
    QImage black(shown.size(), QImage::Format_RGB32);
    black.fill(Qt::black);
    EXPECT_TRUE(shown == black);
}

TEST_F(KaraokeSongGraph, WithoutItsSoundFontAMidiSongIsBroken) {
    MidiSource::useSoundFont(folder_.path(QStringLiteral("no such.sf2")));
    const QString song = folder_.write(QStringLiteral("song.kar"), karSong());
    EXPECT_FALSE(renderAndWait(graph_, song));
    MidiSource::useSoundFont({});
    EXPECT_TRUE(graph_.errorText().contains(QStringLiteral("音色库")))
        << graph_.errorText().toStdString();
    ASSERT_TRUE(renderAndWait(graph_, song)) << graph_.errorText().toStdString();
}

// New files the run left in the system's temporary folder that could hold a song's pieces.
QStringList songPiecesIn(const QString& folder, const QStringList& before) {
    QStringList found;
    const QStringList now = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString& name : now)
        if (!before.contains(name) &&
            (name.contains(QLatin1String("song"), Qt::CaseInsensitive) ||
             name.endsWith(QLatin1String(".mp3")) || name.endsWith(QLatin1String(".cdg"))))
            found << name;
    return found;
}

// The zipped pair plays as the pair does, from memory: the archive is all there is before,
// while and after it plays.
TEST_F(KaraokeSongGraph, ZippedSongPlaysFromMemory) {
    const QStringList tempBefore =
        QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QString song =
        folder_.write(QStringLiteral("Song.ZIP"), ZipWriter()
                                                      .add("Karaoke/Song.CDG", cdgTestSong())
                                                      .add("Karaoke/Song.Mp3", folder_.read(sound_))
                                                      .bytes());
    ASSERT_TRUE(renderAndWait(graph_, song)) << graph_.errorText().toStdString();
    EXPECT_EQ(graph_.durationMs() / 1000, 8);
    EXPECT_EQ(colourAt(pictureAt(900), 150, 100), cdgRgb(kRed));
    const QImage tiled = pictureAt(1700);
    EXPECT_EQ(colourAt(tiled, 62, 65), cdgRgb(kBlue));
    EXPECT_EQ(colourAt(tiled, 68, 65), cdgRgb(kGreen));
    EXPECT_EQ(colourAt(pictureAt(3200), 68, 65), cdgRgb(kGreen));
    graph_.seek(0);
    ASSERT_TRUE(graph_.play());
    EXPECT_TRUE(waitUntil(
        [&] {
            return std::abs(probe_.leftHz() - 440) < 22 && std::abs(probe_.rightHz() - 880) < 44;
        },
        5s));
    EXPECT_EQ(folder_.entries(), QStringList{QStringLiteral("Song.ZIP")});
    graph_.setActive(false);
    EXPECT_EQ(folder_.entries(), QStringList{QStringLiteral("Song.ZIP")});
    EXPECT_EQ(songPiecesIn(QDir::tempPath(), tempBefore), QStringList());
}

// Songs that are odd but whole play: lines out of order are sung in the order of their times,
// lines after the end of the sound are never reached, and a zip whose names climb out of its
// folder is still only read.
struct OddSong {
    const char* name;
    const char* file;
    std::function<QByteArray()> bytes;
    const char* sound;  // the name of the sound file written beside it, if any
};
void PrintTo(const OddSong& c, std::ostream* out) {
    *out << c.name;
}

class OddSongGraph : public KaraokeSongGraph, public ::testing::WithParamInterface<OddSong> {};

TEST_P(OddSongGraph, Plays) {
    const OddSong& c = GetParam();
    if (*c.sound)
        folder_.copy(sound_, QString::fromUtf8(c.sound));
    const QString song = folder_.write(QString::fromUtf8(c.file), c.bytes());
    const QStringList before = folder_.entries();
    ASSERT_TRUE(renderAndWait(graph_, song)) << graph_.errorText().toStdString();
    EXPECT_FALSE(pictureAt(1700).isNull());
    graph_.seek(7'500 * 10'000);
    QSignalSpy complete(&graph_, &MediaGraph::graphComplete);
    ASSERT_TRUE(graph_.play());
    EXPECT_TRUE(waitUntil([&] { return complete.count() == 1; }, 10s));
    graph_.setActive(false);
    EXPECT_EQ(folder_.entries(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Songs, OddSongGraph,
    ::testing::Values(
        OddSong{"LrcOutOfOrder", "order.lrc",
                [] { return QByteArray("[00:03.00]third\n[00:01.00]first\n[00:02.00]second\n"); },
                "order.mp3"},
        OddSong{"LrcBeyondTheSong", "long.lrc",
                [] { return QByteArray("[00:01.00]first\n[10:00.00]far later\n"); }, "long.mp3"},
        OddSong{"ZipNamesThatClimbOut", "climb.zip",
                [] {
                    return ZipWriter()
                        .add("../../escape.cdg", cdgTestSong())
                        .add("../../escape.mp3",
                             SongFolder().read(existingFixture("karaoke_lr.mp3")))
                        .bytes();
                },
                ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Every broken song ends as a failed render, or a stream error once it plays; nothing is left
// behind in its folder.
struct BrokenSong {
    const char* name;
    const char* file;
    std::function<QByteArray()> bytes;
    const char* sound;   // the name of the sound file written beside it, if any
    const char* reason;  // part of the error text; empty for the framework's own
    std::function<QByteArray()> soundBytes = {};  // the sound's bytes, when not the test tones
};
void PrintTo(const BrokenSong& c, std::ostream* out) {
    *out << c.name;
}

QByteArray noise(int size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = char(seed >> 24);
    }
    return bytes;
}

QByteArray testSound() {
    return SongFolder().read(existingFixture("karaoke_lr.mp3"));
}

QByteArray zipOf(std::initializer_list<ZipWriter::Entry> entries) {
    ZipWriter writer;
    for (const ZipWriter::Entry& entry : entries)
        writer.add(entry);
    return writer.bytes();
}

class BrokenSongGraph : public KaraokeSongGraph,
                        public ::testing::WithParamInterface<BrokenSong> {};

TEST_P(BrokenSongGraph, EndsBroken) {
    const BrokenSong& c = GetParam();
    if (*c.sound && c.soundBytes)
        folder_.write(QString::fromUtf8(c.sound), c.soundBytes());
    else if (*c.sound)
        folder_.copy(sound_, QString::fromUtf8(c.sound));
    const QString song = folder_.write(QString::fromUtf8(c.file), c.bytes());
    ASSERT_FALSE(song.isEmpty());
    const QStringList before = folder_.entries();
    QSignalSpy streamError(&graph_, &MediaGraph::streamErrorStopped);
    if (renderAndWait(graph_, song)) {
        ASSERT_TRUE(graph_.play());
        EXPECT_TRUE(waitUntil([&] { return streamError.count() > 0; }, 10s))
            << "rendered and played without an error";
    }
    EXPECT_FALSE(graph_.errorText().isEmpty());
    EXPECT_TRUE(graph_.errorText().contains(QString::fromUtf8(c.reason)))
        << graph_.errorText().toStdString();
    graph_.setActive(false);
    EXPECT_EQ(folder_.entries(), before);
}

ZipWriter::Entry encrypted(ZipWriter::Entry entry) {
    entry.encrypted = true;
    return entry;
}
ZipWriter::Entry declaring(ZipWriter::Entry entry, quint32 size) {
    entry.declaredSize = size;
    return entry;
}

INSTANTIATE_TEST_SUITE_P(
    Songs, BrokenSongGraph,
    ::testing::Values(
        BrokenSong{"CdgOfNoBytes", "a.cdg", [] { return QByteArray(); }, "a.mp3", "是空的"},
        BrokenSong{"CdgCutInAPacket", "a.cdg", [] { return cdgTestSong().left(24 * 500 + 7); },
                   "a.mp3", "不是 24 字节的整数倍"},
        BrokenSong{"CdgOfNoise", "a.cdg", [] { return noise(24 * 3000, 1); }, "a.mp3",
                   "不是 CD+G 图形文件"},
        BrokenSong{"CdgWithoutItsSound", "a.cdg", [] { return cdgTestSong(); }, "",
                   "同名的声音文件"},
        BrokenSong{"CdgWithASoundOfNoise", "a.cdg", [] { return cdgTestSong(); }, "a.mp3", "",
                   [] { return noise(100000, 6); }},
        BrokenSong{"LrcOfBinaryBytes", "a.lrc", [] { return noise(8000, 2); }, "a.mp3",
                   "没有带时间标签"},
        BrokenSong{"LrcWithoutTimes", "a.lrc",
                   [] { return QByteArray("[ti:歌]\n只有歌词\n没有时间\n"); }, "a.mp3",
                   "没有带时间标签"},
        BrokenSong{"LrcWithoutItsSound", "a.lrc", [] { return lrcTestLyrics().toUtf8(); }, "",
                   "同名的声音文件"},
        BrokenSong{"KarWithoutLyrics", "a.kar",
                   [] {
                       MidiTrack notes;
                       notes.noteOn(0, 60).at(480).noteOff(0, 60);
                       return midiFile(0, 480, {notes.chunk()});
                   },
                   "", "没有歌词"},
        BrokenSong{"KarWithoutNotes", "a.kar",
                   [] {
                       MidiTrack words;
                       words.text("@TSong").text("\\Hel").at(240).text("lo");
                       return midiFile(0, 480, {words.chunk()});
                   },
                   "", "没有音符"},
        BrokenSong{"MidOfNoise", "a.mid", [] { return noise(5000, 3); }, "", "不是可以播放的 MIDI"},
        BrokenSong{"ZipWithTwoGraphics", "a.zip",
                   [] {
                       return zipOf({{"a.cdg", cdgTestSong()},
                                     {"b.cdg", cdgTestSong()},
                                     {"a.mp3", testSound()}});
                   },
                   "", "不止一个"},
        BrokenSong{"ZipWithoutGraphics", "a.zip",
                   [] {
                       return zipOf({{"a.mp3", testSound()}});
                   },
                   "", "没有 CD+G"},
        BrokenSong{"ZipWithoutSound", "a.zip",
                   [] {
                       return zipOf({{"a.cdg", cdgTestSong()}});
                   },
                   "", "没有与 CD+G 图形同名"},
        BrokenSong{"ZipBomb", "a.zip",
                   [] {
                       return zipOf(
                           {{"a.cdg", cdgTestSong()},
                            declaring({"a.mp3", QByteArray(4096, '\0')}, 150u * 1024 * 1024)});
                   },
                   "", "异常巨大"},
        BrokenSong{"ZipEncrypted", "a.zip",
                   [] {
                       return zipOf({{"a.cdg", cdgTestSong()}, encrypted({"a.mp3", testSound()})});
                   },
                   "", "已加密"},
        BrokenSong{
            "ZipCutOff", "a.zip",
            [] {
                const QByteArray whole = zipOf({{"a.cdg", cdgTestSong()}, {"a.mp3", testSound()}});
                return whole.left(whole.size() / 2);
            },
            "", "已损坏"},
        BrokenSong{"ZipWithNoiseForGraphics", "a.zip",
                   [] {
                       return zipOf({{"a.cdg", noise(24 * 1000, 4)}, {"a.mp3", testSound()}});
                   },
                   "", "不是 CD+G 图形文件"},
        BrokenSong{"ZipWithNoiseForSound", "a.zip",
                   [] {
                       return zipOf({{"a.cdg", cdgTestSong()}, {"a.mp3", noise(100000, 5)}});
                   },
                   "", ""},
        BrokenSong{"ZipOfNoBytes", "a.zip", [] { return QByteArray(); }, "", "已损坏"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

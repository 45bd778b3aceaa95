// Karaoke songs on the real graph: the CD+G graphics, zipped or beside their sound, and the
// lyrics of LRC and MIDI songs, checked by what the pictures show at chosen times of the
// sound, while paused, after seeks and at the speed steps; the sound by a tone probe.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSet>

#include "playback/GstMediaGraph.h"
#include "playback/VideoOutput.h"
#include "playback/balancer/TBalancer.h"
#include "playback/karaoke/LrcDocument.h"
#include "playback/songs/LyricsPictures.h"
#include "tests/karaoke/KaraokeSongs.h"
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
        // A colour one change behind or ahead is right only close to the change.
        constexpr qint64 kSlack = 120;
        QElapsedTimer clock;
        clock.start();
        const qint64 firstPosition = graph_.positionMs();
        QSet<QRgb> colours;
        QStringList wrong;
        int samples = 0;
        while (clock.elapsed() < 1600) {
            processEventsFor(40ms);
            const qint64 position = graph_.positionMs();
            const QImage picture = output_.takeFrame().image;
            if (picture.isNull())
                continue;
            const QRgb shown = picture.pixel(150, 100) | 0xFF000000;
            colours.insert(shown);
            ++samples;
            if (shown != cdgRgb(colourClockAt(position)) &&
                shown != cdgRgb(colourClockAt(position - kSlack)) &&
                shown != cdgRgb(colourClockAt(position + kSlack)))
                wrong << QStringLiteral("%1 at %2 ms").arg(shown, 0, 16).arg(position);
        }
        const double played = double(graph_.positionMs() - firstPosition) / clock.elapsed();
        EXPECT_NEAR(played, rate, rate * 0.15);
        EXPECT_GE(samples, 20);
        EXPECT_GE(colours.size(), rate < 1 ? 2 : 3);
        EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QStringLiteral(", ")).toStdString();
    }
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

}  // namespace

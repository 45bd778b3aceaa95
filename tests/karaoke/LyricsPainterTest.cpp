/*
 * Paints a small song at chosen moments and judges the pictures by their pixels. Colour tests tell
 * sung, white and merely lit pixels apart, and columnsWith() turns a band of the picture into the
 * x positions where such a pixel occurs. The bands come from LyricsPainter itself, so the checks
 * follow its layout and don't depend on exact glyph shapes. The time is an argument of paint(), so
 * one painter is asked for several moments in turn.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <thread>

#include "playback/karaoke/LyricsPainter.h"

using reelvista::karaoke::LyricsLine;
using reelvista::karaoke::LyricsPainter;
using reelvista::karaoke::LyricsTimeline;
using reelvista::karaoke::LyricsWord;

namespace {

constexpr QSize kTelevision(1280, 720);

// The first line gives words without a text, the second a text without words, so both kinds reach
// the painter. Three words of two characters and one second each make the sung share easy to work
// out.
LyricsTimeline song() {
    LyricsLine first;
    first.startMs = 2000;
    first.words = {{2000, QStringLiteral("我们")},
                   {3000, QStringLiteral("一起")},
                   {4000, QStringLiteral("唱歌")}};
    first.endMs = 5000;
    LyricsLine second;
    second.startMs = 6000;
    second.text = QStringLiteral("明天还会再见面");
    return LyricsTimeline({QStringLiteral("朋友"), QStringLiteral("周华健")}, {first, second});
}

// Compares channels and not brightness: white, grey and black have equal red and blue and never
// count. No pixel is both sung and white, as red above 200 leaves blue at most 55 more.
bool isSung(QRgb pixel) {
    return qBlue(pixel) - qRed(pixel) > 60;
}
bool isWhite(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) > 200;
}
// Takes in dimmed and sung text as well as white, but leaves out near-black edge pixels: 50 in
// each channel is not lit, 51 is.
bool isLit(QRgb pixel) {
    return qRed(pixel) + qGreen(pixel) + qBlue(pixel) > 150;
}

// The columns of the band that hold a pixel for which the test holds.
std::vector<int> columnsWith(const QImage& picture, const QRect& band, bool (*test)(QRgb)) {
    std::vector<int> columns;
    for (int x = band.left(); x <= band.right(); ++x) {
        for (int y = band.top(); y <= band.bottom(); ++y) {
            if (test(picture.pixel(x, y))) {
                columns.push_back(x);
                // One hit settles the column, so each x appears once and in rising order; front()
                // is then the leftmost and back() the rightmost.
                break;
            }
        }
    }
    return columns;
}

TEST(LyricsPainter, SungPartGrowsFromTheLeftOfTheCurrentLine) {
    const LyricsTimeline timeline = song();
    const LyricsPainter painter(timeline);
    const QRect band = LyricsPainter::currentLineBand(kTelevision);

    const QImage start = painter.paint(kTelevision, 2000);
    EXPECT_TRUE(columnsWith(start, band, isSung).empty());
    // Nothing is sung yet at the line's start, and the extent of the text in this picture is the
    // ruler for the two later ones.
    const std::vector<int> text = columnsWith(start, band, isLit);
    ASSERT_FALSE(text.empty());

    // Half-way through "一起": the first third of the line and a half of the next word.
    const QImage middle = painter.paint(kTelevision, 3500);
    const std::vector<int> sung = columnsWith(middle, band, isSung);
    ASSERT_FALSE(sung.empty());
    EXPECT_LE(sung.front(), text.front() + 4);
    // One word of three plus half of the second is 1/3 + 1/6 = 0.5 of the width; the bounds leave
    // room for uneven glyph edges.
    const double share = double(sung.back() - text.front()) / double(text.back() - text.front());
    EXPECT_GT(share, 0.40);
    EXPECT_LT(share, 0.60);
    const std::vector<int> white = columnsWith(middle, band, isWhite);
    ASSERT_FALSE(white.empty());
    EXPECT_GT(white.back(), sung.back());

    // 5500 lies after the last word's end at 5000 and before the next line at 6000, so the
    // finished line is still in its band.
    const QImage end = painter.paint(kTelevision, 5500);
    const std::vector<int> allSung = columnsWith(end, band, isSung);
    ASSERT_FALSE(allSung.empty());
    EXPECT_GE(allSung.back(), text.back() - 4);
    EXPECT_TRUE(columnsWith(end, band, isWhite).empty());
}

TEST(LyricsPainter, ShowsTheNextLineBelow) {
    const LyricsTimeline timeline = song();
    const QImage picture = LyricsPainter(timeline).paint(kTelevision, 3000);
    const QRect next = LyricsPainter::nextLineBand(kTelevision);
    EXPECT_GT(columnsWith(picture, next, isLit).size(), 200u);
    EXPECT_TRUE(columnsWith(picture, next, isSung).empty());
}

TEST(LyricsPainter, TitleLinesBeforeTheFirstLine) {
    const LyricsTimeline timeline = song();
    const LyricsPainter painter(timeline);
    const QImage before = painter.paint(kTelevision, 500);
    const QRect titleArea(0, 0, kTelevision.width(), kTelevision.height() / 2);
    // Yellowish: strong red and green with little blue, which keeps white and sung text out. It
    // captures nothing, so it converts to the function pointer that columnsWith() takes.
    const auto isTitle = [](QRgb pixel) {
        return qRed(pixel) > 150 && qGreen(pixel) > 120 && qBlue(pixel) < 100;
    };
    EXPECT_FALSE(columnsWith(before, titleArea, isTitle).empty());
    // The first line waits below them.
    EXPECT_FALSE(columnsWith(before, LyricsPainter::nextLineBand(kTelevision), isLit).empty());

    const QImage during = painter.paint(kTelevision, 2500);
    EXPECT_TRUE(columnsWith(during, titleArea, isTitle).empty());
}

TEST(LyricsPainter, PictureIsBlackAroundTheLinesIn32BitRgb) {
    const LyricsTimeline timeline = song();
    const QImage picture = LyricsPainter(timeline).paint(kTelevision, 3000);
    EXPECT_EQ(picture.format(), QImage::Format_RGB32);
    EXPECT_EQ(picture.size(), kTelevision);
    // pixel() gives full alpha for this format, as qRgb() does, so whole values can be compared.
    EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(picture.pixel(640, 710), qRgb(0, 0, 0));
}

TEST(LyricsPainter, LongLineShrinksToFitTheWidth) {
    LyricsLine line;
    line.startMs = 0;
    // Sixty characters across 1280 pixels leave each about 21 pixels.
    line.text = QString(60, QChar(0x5531));  // 唱 sixty times
    const LyricsTimeline timeline({}, {line});
    const QImage picture = LyricsPainter(timeline).paint(kTelevision, 100);
    const std::vector<int> text =
        columnsWith(picture, LyricsPainter::currentLineBand(kTelevision), isLit);
    ASSERT_FALSE(text.empty());
    EXPECT_GT(text.front(), 0);
    EXPECT_LT(text.back(), kTelevision.width() - 1);
}

TEST(LyricsPainter, PaintsOnAnotherThread) {
    const LyricsTimeline timeline = song();
    const LyricsPainter painter(timeline);
    QImage fromThread;
    std::thread worker([&] { fromThread = painter.paint(kTelevision, 3500); });
    // Joining first makes the worker's write to fromThread visible here and ends its use of the
    // references it captured.
    worker.join();
    ASSERT_EQ(fromThread.size(), kTelevision);
    EXPECT_EQ(fromThread, painter.paint(kTelevision, 3500));
    EXPECT_FALSE(
        columnsWith(fromThread, LyricsPainter::currentLineBand(kTelevision), isSung).empty());
}

TEST(LyricsPainter, EmptyTimelinePaintsBlack) {
    const LyricsTimeline timeline;
    const QImage picture = LyricsPainter(timeline).paint(QSize(64, 36), 0);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ASSERT_EQ(picture.pixel(x, y), qRgb(0, 0, 0));
}

}  // namespace

/*
 * Checks the CD+G decoder against songs that CdgWriter builds packet by packet. A test writes its
 * instructions, advances a decoder to a packet count and looks at the picture, the colour indices
 * or the decoder's state. Most songs start from withColours(), whose two table packets come first,
 * so the first instruction of such a test is the third packet. Later tests compare whole pictures
 * of a long random song after seeking, then cover change tracking, time conversion and broken
 * input.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <random>

#include "playback/karaoke/CdgDecoder.h"
#include "tests/karaoke/CdgWriter.h"

using reelvista::karaoke::CdgDecoder;
using reelvista::test::CdgWriter;

namespace {

using Colour = CdgWriter::Colour;

// Colours 0 … 7 and 8 … 15 with distinct values in every component.
constexpr std::array<Colour, 8> kLowColours = {
    Colour{0, 0, 0},   Colour{15, 0, 0}, Colour{0, 15, 0}, Colour{0, 0, 15},
    Colour{15, 15, 0}, Colour{1, 2, 3},  Colour{4, 5, 6},  Colour{7, 8, 9}};
// Index 13, for example, is {2, 12, 7}: three unequal values, so components in the wrong order
// show up in the pixel.
constexpr std::array<Colour, 8> kHighColours = {
    Colour{10, 11, 12}, Colour{13, 14, 15}, Colour{15, 15, 15}, Colour{3, 9, 5},
    Colour{8, 8, 8},    Colour{2, 12, 7},   Colour{11, 1, 14},  Colour{6, 6, 6}};

// Multiplying by 17 spreads four bits over eight: 0 stays 0, 7 becomes 119 and 15 becomes 255.
QRgb rgbOf(int index) {
    const Colour c = index < 8 ? kLowColours[index] : kHighColours[index - 8];
    return qRgb(c.red * 17, c.green * 17, c.blue * 17);
}

CdgWriter withColours() {
    CdgWriter writer;
    writer.colours(0, kLowColours).colours(8, kHighColours);
    return writer;
}

// Starts a fresh decoder each time, so the result never depends on an earlier seek. The argument
// is a count, not an index: 3 means that packets 0, 1 and 2 have been applied.
QImage pictureAfter(const CdgWriter& writer, qint64 packets) {
    CdgDecoder decoder(writer.bytes());
    decoder.advanceTo(packets);
    return decoder.takePicture();
}

QImage finalPicture(const CdgWriter& writer) {
    return pictureAfter(writer, writer.packetCount());
}

// One pixel row of a tile: the six pixels from the left, 1 for colour 1.
constexpr std::uint8_t kLeftmostOnly = 0x20;

TEST(CdgDecoder, ColourTablesGiveFourBitsAComponent) {
    CdgWriter writer = withColours();
    for (int index : {1, 5, 7, 9, 13, 15}) {
        // Works on a copy, so each song holds a single preset instead of piling them up.
        CdgWriter song = writer;
        song.memoryPreset(index);
        const QImage picture = finalPicture(song);
        EXPECT_EQ(picture.pixel(150, 100), rgbOf(index)) << "colour " << index;
        // The corner belongs to the border, which a memory preset has to fill as well.
        EXPECT_EQ(picture.pixel(0, 0), rgbOf(index)) << "colour " << index;
    }
}

TEST(CdgDecoder, PictureIsTheWholeScreenInBgrxByteOrder) {
    CdgWriter writer = withColours();
    writer.memoryPreset(5);  // red 1, green 2, blue 3
    const QImage picture = finalPicture(writer);
    ASSERT_EQ(picture.size(), QSize(300, 216));
    ASSERT_EQ(picture.depth(), 32);
    // Four bytes a pixel, so this is pixel 150 of row 100. Colour 5 is {1, 2, 3}, which gives the
    // bytes 51, 34, 17 and 255.
    const uchar* pixel = picture.constScanLine(100) + 4 * 150;
    EXPECT_EQ(pixel[0], 3 * 17);  // blue
    EXPECT_EQ(pixel[1], 2 * 17);  // green
    EXPECT_EQ(pixel[2], 1 * 17);  // red
    EXPECT_EQ(pixel[3], 0xFF);
}

TEST(CdgDecoder, MemoryPresetFillsTheScreenFromItsPacketOn) {
    CdgWriter writer = withColours();
    writer.memoryPreset(2).nothing(10).memoryPreset(9);
    // The song has 14 packets: two tables, the preset, ten empty ones and the second preset. A
    // count of 13 therefore stops just short of the last.
    const qint64 beforeSecond = writer.packetCount() - 1;
    EXPECT_EQ(pictureAfter(writer, 2).pixel(150, 100), rgbOf(0));
    EXPECT_EQ(pictureAfter(writer, 3).pixel(150, 100), rgbOf(2));
    EXPECT_EQ(pictureAfter(writer, beforeSecond).pixel(299, 215), rgbOf(2));
    EXPECT_EQ(finalPicture(writer).pixel(299, 215), rgbOf(9));
}

TEST(CdgDecoder, RepeatedMemoryPresetsActOnlyOnce) {
    // The repeats of a preset follow it; a tile drawn between them stays.
    CdgWriter writer = withColours();
    // The repeats carry the numbers 1 and 2. If they painted again, the tile at row 5, column 5
    // (pixels 30 … 35, 60 … 71) would be wiped out.
    writer.memoryPreset(1).solidTile(5, 5, 4).memoryPreset(1, 1).memoryPreset(1, 2);
    EXPECT_EQ(finalPicture(writer).pixel(5 * 6 + 2, 5 * 12 + 2), rgbOf(4));
}

TEST(CdgDecoder, BorderPresetPaintsOnlyTheBorder) {
    CdgWriter writer = withColours();
    writer.memoryPreset(1).borderPreset(2);
    const QImage picture = finalPicture(writer);
    // The border is one tile wide: 6 pixels at the sides, 12 at top and bottom. The points lie on
    // both sides of its edges, such as x = 5 and 6, or y = 203 and 204.
    for (QPoint border : {QPoint(0, 0), QPoint(5, 100), QPoint(294, 100), QPoint(299, 215),
                          QPoint(150, 11), QPoint(150, 204)})
        EXPECT_EQ(picture.pixel(border), rgbOf(2)) << border.x() << "," << border.y();
    for (QPoint inside : {QPoint(6, 12), QPoint(293, 203), QPoint(150, 100)})
        EXPECT_EQ(picture.pixel(inside), rgbOf(1)) << inside.x() << "," << inside.y();
}

TEST(CdgDecoder, TileDrawsItsTwoColoursLeftmostBitFirst) {
    CdgWriter::TileRows rows{};
    rows.fill(kLeftmostOnly);
    rows[11] = 0x01;  // the last row: only its rightmost pixel
    CdgWriter writer = withColours();
    // A set bit takes the second colour, 11, and a clear bit the first, 10. Row 2, column 3 puts
    // the tile's corner at pixel (18, 24); the last three checks look just outside it, where the
    // background must survive.
    writer.memoryPreset(0).tile(2, 3, 10, 11, rows);
    const QImage picture = finalPicture(writer);
    const int left = 3 * 6;
    const int top = 2 * 12;
    EXPECT_EQ(picture.pixel(left, top), rgbOf(11));
    EXPECT_EQ(picture.pixel(left + 1, top), rgbOf(10));
    EXPECT_EQ(picture.pixel(left + 5, top + 10), rgbOf(10));
    EXPECT_EQ(picture.pixel(left, top + 11), rgbOf(10));
    EXPECT_EQ(picture.pixel(left + 5, top + 11), rgbOf(11));
    EXPECT_EQ(picture.pixel(left + 6, top), rgbOf(0));
    EXPECT_EQ(picture.pixel(left, top + 12), rgbOf(0));
    EXPECT_EQ(picture.pixel(left - 1, top), rgbOf(0));
}

TEST(CdgDecoder, TileOutsideTheScreenIsIgnored) {
    CdgWriter writer = withColours();
    // The screen has 18 rows and 50 columns of tiles, so row 18 and column 50 are the first ones
    // outside. The whole screen is compared because a tile that wrapped round could land anywhere.
    writer.memoryPreset(1).solidTile(18, 0, 2).solidTile(0, 50, 2).solidTile(31, 63, 2);
    CdgDecoder decoder(writer.bytes());
    decoder.advanceTo(writer.packetCount());
    for (int y = 0; y < CdgDecoder::kHeight; ++y)
        for (int x = 0; x < CdgDecoder::kWidth; ++x)
            ASSERT_EQ(decoder.colourIndexAt(x, y), 1) << x << "," << y;
}

TEST(CdgDecoder, TileXorCombinesColourIndices) {
    CdgWriter::TileRows rows{};
    rows.fill(kLeftmostOnly);
    CdgWriter writer = withColours();
    // Clear bits combine too, with the first colour: over 3 the leftmost pixel becomes 3 ^ 5 = 6
    // and its neighbour 3 ^ 12 = 15.
    writer.memoryPreset(3).tile(4, 4, 12, 5, rows, true);
    CdgDecoder decoder(writer.bytes());
    decoder.advanceTo(writer.packetCount());
    EXPECT_EQ(decoder.colourIndexAt(24, 48), 3 ^ 5);
    EXPECT_EQ(decoder.colourIndexAt(25, 48), 3 ^ 12);
    EXPECT_EQ(decoder.takePicture().pixel(24, 48), rgbOf(3 ^ 5));

    // The same XOR again gives the screen back.
    writer.tile(4, 4, 12, 5, rows, true);
    EXPECT_EQ(finalPicture(writer).pixel(24, 48), rgbOf(3));
    EXPECT_EQ(finalPicture(writer).pixel(25, 48), rgbOf(3));
}

TEST(CdgDecoder, ScrollPresetMovesTheScreenAndFillsWhatItUncovers) {
    CdgWriter writer = withColours();
    writer.memoryPreset(1).solidTile(8, 10, 4).scroll(false, 7, 2, 0, 0, 0);  // left
    CdgDecoder decoder(writer.bytes());
    decoder.advanceTo(writer.packetCount());
    // The tile was at x = 60 … 65 and moves 6 pixels left to 54 … 59. Its old place now shows the
    // background, and the six columns uncovered at the right get the fill colour 7.
    EXPECT_EQ(decoder.colourIndexAt(9 * 6, 8 * 12), 4);
    EXPECT_EQ(decoder.colourIndexAt(10 * 6 + 5, 8 * 12), 1);
    for (int x = 294; x < 300; ++x)
        EXPECT_EQ(decoder.colourIndexAt(x, 100), 7) << x;

    writer.scroll(false, 6, 0, 0, 1, 0);  // down
    // A decoder works on the bytes it was constructed with, so the longer song needs a new one. It
    // replays the scroll to the left first, which is why the tile is expected in column 9 and now
    // row 9.
    decoder = CdgDecoder(writer.bytes());
    decoder.advanceTo(writer.packetCount());
    EXPECT_EQ(decoder.colourIndexAt(9 * 6, 9 * 12), 4);
    EXPECT_EQ(decoder.colourIndexAt(150, 0), 6);
    EXPECT_EQ(decoder.colourIndexAt(150, 11), 6);
    // Row 12 shows what was row 0, so the fill has to end at row 11.
    EXPECT_EQ(decoder.colourIndexAt(150, 12), 1);
}

TEST(CdgDecoder, ScrollCopyWrapsAround) {
    CdgWriter writer = withColours();
    writer.memoryPreset(1).solidTile(17, 0, 4).solidTile(0, 49, 5);
    // One tile right and down takes row 17, column 0 to row 0, column 1, and row 0, column 49 to
    // row 1, column 0. The colour 7 is there to show up if the copy filled instead of wrapping.
    writer.scroll(true, 7, 1, 0, 1, 0);  // right and down
    CdgDecoder decoder(writer.bytes());
    decoder.advanceTo(writer.packetCount());
    EXPECT_EQ(decoder.colourIndexAt(6, 0), 4);   // from the bottom-left corner
    EXPECT_EQ(decoder.colourIndexAt(0, 12), 5);  // from the top-right corner
    EXPECT_EQ(decoder.colourIndexAt(150, 100), 1);
}

TEST(CdgDecoder, FineOffsetsShiftThePictureShown) {
    CdgWriter writer = withColours();
    writer.memoryPreset(1).solidTile(8, 10, 4).scroll(false, 7, 2, 0, 0, 0);
    writer.scroll(true, 7, 0, 3, 0, 5);  // no move, offsets 3 and 5
    CdgDecoder decoder(writer.bytes());
    decoder.advanceTo(writer.packetCount());
    EXPECT_EQ(decoder.horizontalOffset(), 3);
    EXPECT_EQ(decoder.verticalOffset(), 5);
    // The tile, moved one tile left in memory, shows 3 pixels further left and 5 higher.
    const QImage picture = decoder.takePicture();
    // Memory holds the tile at (54, 96); the offsets 3 and 5 bring it to (51, 91) in the picture.
    // The four checks of the background sit one pixel beyond each side.
    const int left = 9 * 6 - 3;
    const int top = 8 * 12 - 5;
    EXPECT_EQ(picture.pixel(left, top), rgbOf(4));
    EXPECT_EQ(picture.pixel(left + 5, top + 11), rgbOf(4));
    EXPECT_EQ(picture.pixel(left - 1, top), rgbOf(1));
    EXPECT_EQ(picture.pixel(left + 6, top), rgbOf(1));
    EXPECT_EQ(picture.pixel(left, top - 1), rgbOf(1));
    EXPECT_EQ(picture.pixel(left, top + 12), rgbOf(1));
}

TEST(CdgDecoder, MemoryPresetResetsTheOffsets) {
    CdgWriter writer = withColours();
    // The scroll sets the offsets 4 and 9, so the zeros below can only come from the preset.
    writer.scroll(false, 0, 0, 4, 0, 9).memoryPreset(2).solidTile(8, 10, 4);
    CdgDecoder decoder(writer.bytes());
    decoder.advanceTo(writer.packetCount());
    EXPECT_EQ(decoder.horizontalOffset(), 0);
    EXPECT_EQ(decoder.verticalOffset(), 0);
    EXPECT_EQ(decoder.takePicture().pixel(60, 96), rgbOf(4));
}

TEST(CdgDecoder, OffsetsBeyondATileAreClamped) {
    CdgWriter writer = withColours();
    writer.scroll(false, 0, 0, 7, 0, 15);
    CdgDecoder decoder(writer.bytes());
    // Two colour tables and the scroll. The offsets 7 and 15 must come down to 5 and 11, the
    // largest that stay within a tile of 6 by 12 pixels.
    decoder.advanceTo(1 + 2);
    EXPECT_EQ(decoder.horizontalOffset(), 5);
    EXPECT_EQ(decoder.verticalOffset(), 11);
}

TEST(CdgDecoder, TransparentColourClearsOnlyItsAlpha) {
    CdgWriter writer = withColours();
    writer.memoryPreset(2).solidTile(8, 10, 6).transparent(2);
    const qint64 beforeTransparent = writer.packetCount() - 1;
    EXPECT_EQ(qAlpha(pictureAfter(writer, beforeTransparent).pixel(0, 0)), 255);
    const QImage picture = finalPicture(writer);
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    // The mask leaves the alpha out: the colour itself must stay. The tile in colour 6 is then
    // compared with its alpha, which must still be 255.
    EXPECT_EQ(picture.pixel(0, 0) & 0xFFFFFF, rgbOf(2) & 0xFFFFFF);
    EXPECT_EQ(picture.pixel(60, 96), rgbOf(6));
}

TEST(CdgDecoder, OnlyGraphicsCommandsDraw) {
    CdgWriter writer = withColours();
    writer.memoryPreset(1);
    QByteArray other = CdgWriter().memoryPreset(4).bytes();
    // The packet is otherwise a valid preset to colour 4, so only its first byte keeps it from
    // filling the screen.
    other[0] = char(8);  // another subcode mode
    writer.raw(other);
    EXPECT_EQ(finalPicture(writer).pixel(100, 100), rgbOf(1));
}

TEST(CdgDecoder, HighBitsOfEveryByteAreIgnored) {
    CdgWriter::TileRows rows{};
    rows.fill(0x15);
    // Builds the same song with and without the high bits, through tables, presets, both tile
    // kinds, a scroll and the transparent colour. The switch comes first because it affects only
    // packets written after it.
    const auto song = [&rows](bool highBits) {
        CdgWriter writer;
        writer.withHighBits(highBits).colours(0, kLowColours).colours(8, kHighColours);
        writer.memoryPreset(3).borderPreset(9).tile(6, 7, 1, 2, rows).tile(6, 7, 4, 8, rows, true);
        writer.scroll(false, 5, 2, 2, 1, 4).transparent(5);
        return finalPicture(writer);
    };
    EXPECT_EQ(song(true), song(false));
}

// A song with every instruction, long enough to seek about in.
CdgWriter busySong() {
    // The fixed seed repeats the song from run to run. Several draws sit in one argument list,
    // whose order of evaluation is up to the compiler, so no test may expect particular pixels;
    // they compare one decoder with another.
    std::mt19937 random(11);
    CdgWriter writer = withColours();
    writer.memoryPreset(1).borderPreset(2);
    for (int i = 0; i < 600; ++i) {
        CdgWriter::TileRows rows{};
        for (auto& row : rows)
            row = std::uint8_t(random() & 0x3F);
        const int row = int(random() % 18);
        const int column = int(random() % 50);
        switch (random() % 6) {
            case 0:
                writer.tile(row, column, int(random() % 16), int(random() % 16), rows, true);
                break;
            case 1:
                // Commands stay in 0 … 2 and offsets within a tile, so the song holds valid
                // scrolls only.
                writer.scroll(random() % 2 == 0, int(random() % 16), int(random() % 3),
                              int(random() % 6), int(random() % 3), int(random() % 12));
                break;
            case 2:
                writer.nothing(int(random() % 5));
                break;
            default:
                writer.tile(row, column, int(random() % 16), int(random() % 16), rows);
                break;
        }
    }
    // These are the last three packets, so seeking to packetCount() - 3 stops right before the
    // transparent colour is set.
    writer.transparent(4).memoryPreset(6).solidTile(3, 3, 7);
    return writer;
}

TEST(CdgDecoder, ReplayFromTheStartGivesTheStraightPicture) {
    const CdgWriter song = busySong();
    CdgDecoder seeking(song.bytes());
    seeking.advanceTo(song.packetCount());
    // The targets go both ways: from the end back to 0, on to 350, back to 200, on almost to the
    // end, back to 100 and on again. A seek back must leave nothing of the later packets behind,
    // scroll offsets and transparency included.
    for (qint64 target : {qint64(0), qint64(1), qint64(350), qint64(200), song.packetCount() - 3,
                          qint64(100), song.packetCount()}) {
        seeking.advanceTo(target);
        ASSERT_EQ(seeking.position(), target);
        const QImage afterSeek = seeking.takePicture();
        EXPECT_EQ(afterSeek, pictureAfter(song, target)) << "at packet " << target;
    }
}

TEST(CdgDecoder, ResetGoesBackToTheBlankScreen) {
    const CdgWriter song = busySong();
    CdgDecoder decoder(song.bytes());
    // Taken before any packet, as the reference for the state after reset().
    const QImage blank = decoder.takePicture();
    decoder.advanceTo(song.packetCount());
    decoder.reset();
    EXPECT_EQ(decoder.position(), 0);
    // The change is reported although the screen equals the last picture taken: the flag marks a
    // reset as a change and doesn't compare pixels.
    EXPECT_TRUE(decoder.pictureChanged());
    EXPECT_EQ(decoder.takePicture(), blank);
    EXPECT_EQ(decoder.transparentColour(), -1);
}

TEST(CdgDecoder, TellsWhetherThePictureChangedSinceItWasTaken) {
    CdgWriter writer = withColours();
    // By count, the preset is packet 3 and the tile packet 9, with empty packets from 4 to 8 and
    // after 9. The stops at 8 and 9 show that only drawing raises the flag, not progress.
    writer.memoryPreset(1).nothing(5).solidTile(1, 1, 3).nothing(5);
    CdgDecoder decoder(writer.bytes());
    EXPECT_TRUE(decoder.pictureChanged());
    decoder.advanceTo(3);
    decoder.takePicture();
    EXPECT_FALSE(decoder.pictureChanged());
    decoder.advanceTo(8);
    EXPECT_FALSE(decoder.pictureChanged());
    decoder.advanceTo(9);
    EXPECT_TRUE(decoder.pictureChanged());
    decoder.takePicture();
    decoder.advanceTo(writer.packetCount());
    EXPECT_FALSE(decoder.pictureChanged());
}

// The count of packets when the picture last changed dates the change, whether or not the
// picture was taken since; a replay dates it again.
TEST(CdgDecoder, TellsWhenThePictureLastChanged) {
    CdgWriter writer = withColours();
    // The repeat, packet 10, names colour 2 while the screen was preset to 1, so painting it would
    // move the last change from 9 to 10.
    writer.memoryPreset(1).nothing(5).solidTile(1, 1, 3).memoryPreset(2, 1).nothing(5);
    CdgDecoder decoder(writer.bytes());
    EXPECT_EQ(decoder.lastChange(), 0);
    decoder.advanceTo(5);
    EXPECT_EQ(decoder.lastChange(), 3);  // the preset, after the two colour tables
    decoder.takePicture();
    decoder.advanceTo(writer.packetCount());
    // The tile; the repeat of a preset changes nothing.
    EXPECT_EQ(decoder.lastChange(), 9);
    // Going back replays from the start, so the tile at 9 no longer counts and the preset at 3 is
    // the last change again.
    decoder.advanceTo(4);
    EXPECT_EQ(decoder.lastChange(), 3);
}

TEST(CdgDecoder, PacketCountsAndTimesGoBothWays) {
    for (qint64 packets : {qint64(0), qint64(1), qint64(2), qint64(299), qint64(300), qint64(301),
                           qint64(54'000), qint64(72'001)}) {
        // The round trip holds only if the time of a packet is rounded up and the count at a time
        // rounded down. One packet is 3,333,333.3 ns, so it counts from 3,333,334 on, and one
        // nanosecond earlier still gives 0.
        EXPECT_EQ(CdgDecoder::packetsAt(CdgDecoder::nanosecondsAt(packets)), packets) << packets;
        EXPECT_EQ(CdgDecoder::packetsAt(CdgDecoder::nanosecondsAt(packets) - 1),
                  std::max<qint64>(0, packets - 1))
            << packets;
    }
}

TEST(CdgDecoder, PartialLastPacketIsIgnored) {
    CdgWriter writer = withColours();
    writer.memoryPreset(3);
    // Three whole packets and 13 bytes of a fourth. Had the stump counted, the count would be 4
    // and the screen might show colour 7.
    QByteArray bytes = writer.bytes() + CdgWriter().memoryPreset(7).bytes().left(13);
    CdgDecoder decoder(bytes);
    EXPECT_EQ(decoder.packetCount(), 3);
    decoder.advanceTo(1000);
    EXPECT_EQ(decoder.position(), 3);
    EXPECT_EQ(decoder.takePicture().pixel(10, 10), rgbOf(3));
}

TEST(CdgDecoder, EmptyFileHasNoPackets) {
    CdgDecoder empty{QByteArray()};
    EXPECT_EQ(empty.packetCount(), 0);
    EXPECT_EQ(empty.durationNanoseconds(), 0);
    empty.advanceTo(300);
    EXPECT_EQ(empty.position(), 0);
    EXPECT_EQ(empty.takePicture().size(), QSize(300, 216));
    // One byte short of a packet, with a first byte that would pass for graphics.
    EXPECT_EQ(CdgDecoder(QByteArray(23, '\x09')).packetCount(), 0);
}

TEST(CdgDecoder, NoisePacketsDoNotHurt) {
    std::mt19937 random(5);
    // 20,000 packets and 7 stray bytes. Leaving the array uninitialised is fine because the loop
    // below writes each byte.
    QByteArray noise(24 * 20000 + 7, Qt::Uninitialized);
    for (char& byte : noise)
        byte = char(random());
    // Many of them graphics packets, with any instruction.
    for (qsizetype i = 0; i + 24 <= noise.size(); i += 24 * 2)
        noise[i] = char(9 | (random() & 0xC0));
    CdgDecoder decoder(noise);
    // Includes a jump back to 100 and a target one past the end, which has to stop at 20,000.
    for (qint64 packets : {qint64(5000), qint64(20000), qint64(100), qint64(20001)}) {
        decoder.advanceTo(packets);
        const QImage picture = decoder.takePicture();
        EXPECT_EQ(picture.size(), QSize(300, 216));
        EXPECT_LE(decoder.horizontalOffset(), 5);
        EXPECT_LE(decoder.verticalOffset(), 11);
    }
    EXPECT_EQ(decoder.position(), 20000);
}

TEST(CdgDecoder, PacketsPlayThreeHundredASecond) {
    EXPECT_EQ(CdgDecoder::packetsAt(0), 0);
    EXPECT_EQ(CdgDecoder::packetsAt(-5), 0);
    EXPECT_EQ(CdgDecoder::packetsAt(1'000'000'000), 300);
    EXPECT_EQ(CdgDecoder::packetsAt(180'000'000'000), 54'000);
    EXPECT_EQ(CdgDecoder::packetsAt(3'333'334), 1);
    EXPECT_EQ(CdgDecoder::packetsAt(3'333'333), 0);
    // 72,000 packets at 300 a second make 240 seconds; the content plays no part in the duration.
    CdgDecoder fourMinutes(QByteArray(72'000 * 24, '\0'));
    EXPECT_EQ(fourMinutes.durationNanoseconds(), 240'000'000'000);
}

}  // namespace

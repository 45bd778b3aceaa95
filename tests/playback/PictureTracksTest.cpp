// The picture tracks of karaoke songs: when their pictures change, and what they show.
#include <gtest/gtest.h>

#include <QImage>

#include "playback/karaoke/CdgDecoder.h"
#include "playback/karaoke/LrcDocument.h"
#include "playback/songs/CdgPictures.h"
#include "playback/songs/LyricsPictures.h"
#include "tests/karaoke/KaraokeSongs.h"

using namespace reelvista::playback::songs;
using namespace reelvista::test;
using reelvista::karaoke::CdgDecoder;
using reelvista::karaoke::LrcDocument;

namespace {

constexpr qint64 kMs = 1'000'000;

QRgb shownAt(PictureTrack& track, int x, int y) {
    QImage picture(track.pictureSize(), QImage::Format_RGB32);
    track.paint(picture);
    return picture.pixel(x, y);
}

// A change is dated by the packet that made it: the memory preset at packet 300 shows from the
// time its packet has played, 1.0033 s; a stretch without a drawing packet changes nothing.
TEST(CdgPictures, ChangesAreDatedByTheirPackets) {
    CdgPictures track(cdgTestSong());
    EXPECT_EQ(track.pictureSize(), QSize(300, 216));
    track.seek(900 * kMs);
    EXPECT_EQ(shownAt(track, 150, 100), 0xFFFF0000);
    EXPECT_EQ(track.playTo(950 * kMs), std::nullopt);
    EXPECT_EQ(track.playTo(1200 * kMs), CdgDecoder::nanosecondsAt(301));
    EXPECT_EQ(shownAt(track, 150, 100), 0xFF00FF00);
    // Several changes on the way: the last one's time.
    EXPECT_EQ(track.playTo(2600 * kMs), CdgDecoder::nanosecondsAt(751));
    EXPECT_EQ(shownAt(track, 2, 2), 0xFFFFFFFF);
    // Back: the replay gives the picture a straight play shows.
    track.seek(1600 * kMs);
    EXPECT_EQ(shownAt(track, 62, 65), 0xFF0000FF);
    EXPECT_EQ(shownAt(track, 2, 2), 0xFF00FF00);
}

TEST(CdgPictures, TheTransparentColourIsShownOpaque) {
    CdgWriter writer;
    withTestColours(writer).memoryPreset(kBlue).transparent(kBlue);
    CdgPictures track(writer.bytes());
    track.seek(1000 * kMs);
    EXPECT_EQ(shownAt(track, 10, 10), 0xFF0000FF);
}

// Lyrics change a whole character at a time, each as its singing starts; the change is dated
// to the millisecond whatever the stretch played.
TEST(LyricsPictures, ChangeAsEachCharacterStarts) {
    const auto lyrics = LrcDocument::parseText(lrcTestLyrics());
    ASSERT_TRUE(lyrics);
    LyricsPictures track(lyrics->timeline());
    EXPECT_EQ(track.pictureSize(), QSize(1280, 720));
    track.seek(0);
    EXPECT_EQ(track.shownAt(500 * kMs), (LyricsPictures::Shown{-1, 0, 0}));
    EXPECT_EQ(track.playTo(900 * kMs), std::nullopt);
    EXPECT_EQ(track.playTo(1200 * kMs), 1000 * kMs);  // the line and its first word
    EXPECT_EQ(track.shownAt(1200 * kMs), (LyricsPictures::Shown{0, 1, 1}));
    EXPECT_EQ(track.playTo(1400 * kMs), std::nullopt);
    EXPECT_EQ(track.playTo(1520 * kMs), 1500 * kMs);
    EXPECT_EQ(track.shownAt(2700 * kMs), (LyricsPictures::Shown{0, 1, 4}));
    // The second line has no word times: its five characters start one by one across it.
    EXPECT_EQ(track.shownAt(3600 * kMs), (LyricsPictures::Shown{1, 2, 1}));
    EXPECT_EQ(track.shownAt(5900 * kMs), (LyricsPictures::Shown{1, 2, 5}));
    EXPECT_EQ(track.shownAt(6500 * kMs), (LyricsPictures::Shown{2, -1, 1}));
}

}  // namespace

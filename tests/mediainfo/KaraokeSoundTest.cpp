// What the sound menus and the properties window examine of a karaoke song: the sound file
// beside it whatever its kind, the sound inside a zipped song, a MIDI song itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "playback/mediainfo/MediaProperties.h"
#include "playback/mediainfo/StreamExamination.h"
#include "tests/karaoke/KarSong.h"
#include "tests/karaoke/KaraokeSongs.h"
#include "tests/karaoke/ZipWriter.h"
#include "tests/support/TestSupport.h"

namespace reelvista::mediainfo {
namespace {

using test::existingFixture;
using test::SongFolder;
using test::ZipWriter;
using ::testing::StartsWith;

class KaraokeSound : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }
    SongFolder folder_;
};

TEST_F(KaraokeSound, AZippedSongIsDescribedByTheSoundInside) {
    const QString song =
        folder_.write(QStringLiteral("歌.zip"),
                      ZipWriter()
                          .add("Karaoke/Song.CDG", test::cdgTestSong())
                          .add("Karaoke/Song.mp3", folder_.read(existingFixture("karaoke_lr.mp3")))
                          .bytes());

    const StreamExamination streams = examineStreams(song);
    EXPECT_TRUE(streams.examined);
    EXPECT_FALSE(streams.multiStream);
    EXPECT_EQ(streams.audioCount, 1);
    EXPECT_EQ(streams.captions[0], "#1: MPEG-1 Audio layer 3 44100Hz 2ch 128 kb/s");

    const MediaProperties properties = readMediaProperties(song);
    EXPECT_TRUE(properties.examined);
    EXPECT_EQ(properties.file, song + QStringLiteral(" 中的 Karaoke/Song.mp3"));
    EXPECT_EQ(properties.format, "MPEG Audio");
    EXPECT_THAT(properties.report.toStdString(),
                StartsWith("压缩包中的歌曲文件：\n  Karaoke/Song.CDG\n  Karaoke/Song.mp3\n"));
    EXPECT_THAT(properties.streams.value(1).toStdString(),
                StartsWith("Audio #1: MPEG-1 Audio layer 3 44100Hz 2ch"));
    // The archive is only read.
    EXPECT_EQ(folder_.entries(), QStringList{QStringLiteral("歌.zip")});
}

TEST_F(KaraokeSound, AZipWithoutASongIsNotExamined) {
    const QString song = folder_.write(QStringLiteral("photos.zip"),
                                       ZipWriter().add("a.jpg", QByteArray(100, 'x')).bytes());
    EXPECT_FALSE(examineStreams(song).examined);
    EXPECT_FALSE(readMediaProperties(song).examined);
}

// A song's sound is one stream whose channels are chosen, whatever container it comes in.
TEST_F(KaraokeSound, ASongsSoundIsNeverMultiStream) {
    folder_.copy(existingFixture("mkv3.mkv"), QStringLiteral("song.m4a"));
    folder_.write(QStringLiteral("song.lrc"), QByteArray("[00:01.00]歌\n"));
    const StreamExamination streams = examineStreams(folder_.path(QStringLiteral("song.lrc")));
    EXPECT_TRUE(streams.examined);
    EXPECT_EQ(streams.audioCount, 3);
    EXPECT_FALSE(streams.multiStream);
    // The same file played itself is.
    EXPECT_TRUE(examineStreams(folder_.path(QStringLiteral("song.m4a"))).multiStream);
}

TEST_F(KaraokeSound, AMidiSongIsDescribedByItself) {
    const QString song = folder_.write(QStringLiteral("song.kar"), test::karSong());
    const MediaProperties properties = readMediaProperties(song);
    EXPECT_EQ(properties.file, song);
    EXPECT_EQ(properties.format, "MIDI");
    EXPECT_TRUE(examineStreams(song).examined);
}

}  // namespace
}  // namespace reelvista::mediainfo

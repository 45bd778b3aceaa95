/*
 * Checks how examinedFileFor turns the path being played into the path to examine and a state. The
 * tests lay out small files in a temporary folder, ask about a played path and compare the answer:
 * an ordinary or MIDI file stands for itself, a karaoke file for the sound beside it, a DVD's IFO
 * for its first VOB. Files made by touch hold a single byte, so the expected answers rest on names
 * and on what exists on disk, not on media content.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "playback/mediainfo/ExaminedFile.h"

namespace reelvista::mediainfo {
namespace {

class ExaminedFileTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    QString path(const QString& name) const { return QDir(folder_.path()).filePath(name); }

    // Parent folders are made first because QFile::open does not create them. A failed ASSERT here
    // leaves only this helper; the calling test goes on.
    void touch(const QString& name) {
        QDir().mkpath(QFileInfo(path(name)).path());
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    QTemporaryDir folder_;
};

TEST_F(ExaminedFileTest, AnOrdinaryFileIsExaminedItself) {
    touch("movie.mkv");
    const ExaminedFile examined = examinedFileFor(path("movie.mkv"));
    EXPECT_EQ(examined.path, path("movie.mkv"));
    EXPECT_EQ(examined.state, ExaminedState::Ready);
}

TEST_F(ExaminedFileTest, KaraokeFilesAreExaminedThroughTheirSound) {
    struct Case {
        const char* played;
        const char* sound;  // on disk
        const char* examined;
    };
    // Base names differ between rows because the files pile up in one folder. The expected path
    // keeps the spelling on disk: b.cdg beside b.MP3 gives b.MP3, not b.mp3.
    const Case cases[] = {
        {"a.CDG", "a.MP3", "a.MP3"},       {"b.cdg", "b.MP3", "b.MP3"},
        {"c.lrc", "c.mp3", "c.mp3"},       {"w.cdg", "w.wav", "w.wav"},
        {"o.LRC", "o.OGG", "o.OGG"},       {"m.lrc", "m.m4a", "m.m4a"},
        {"e f.cdg", "e f.MP3", "e f.MP3"}, {"歌曲 一.CDG", "歌曲 一.mp3", "歌曲 一.mp3"},
    };
    for (const Case& c : cases) {
        touch(QString::fromUtf8(c.played));
        touch(QString::fromUtf8(c.sound));
        const ExaminedFile examined = examinedFileFor(path(QString::fromUtf8(c.played)));
        EXPECT_EQ(examined.path, path(QString::fromUtf8(c.examined))) << c.played;
        EXPECT_EQ(examined.state, ExaminedState::Ready) << c.played;
    }
}

TEST_F(ExaminedFileTest, AnMp3IsPreferredToTheOtherSounds) {
    // The mp3 is created last and sorts after the flac, so neither creation order nor alphabetical
    // order would pick it.
    for (const char* name : {"song.cdg", "song.wav", "song.flac", "song.mp3"})
        touch(QString::fromLatin1(name));
    EXPECT_EQ(examinedFileFor(path("song.cdg")).path, path("song.mp3"));
}

TEST_F(ExaminedFileTest, AKaraokeFileWithoutItsSoundIsNotExamined) {
    touch("song.cdg");
    // Near misses: the right base name with a kind that is no sound, then a sound with another
    // base name.
    touch("song.txt");
    touch("other.mp3");
    const ExaminedFile examined = examinedFileFor(path("song.cdg"));
    EXPECT_EQ(examined.state, ExaminedState::SoundMissing);
    // With no sound on disk the path still names one, the played base name with an upper-case MP3.
    EXPECT_EQ(examined.path, path("song.MP3"));
}

TEST_F(ExaminedFileTest, ASoundFolderDoesNotCountAsTheSound) {
    touch("song.lrc");
    // The folder bears the very name a sound could have, so checking mere existence would wrongly
    // give Ready.
    ASSERT_TRUE(QDir().mkpath(path("song.MP3")));
    EXPECT_EQ(examinedFileFor(path("song.lrc")).state, ExaminedState::SoundMissing);
}

// A MIDI song is its own sound.
TEST_F(ExaminedFileTest, AMidiSongIsExaminedItself) {
    touch("song.kar");
    // A sound of the same base name, which would be chosen if .kar were handled like .cdg.
    touch("song.mp3");
    EXPECT_EQ(examinedFileFor(path("song.kar")).path, path("song.kar"));
    EXPECT_EQ(examinedFileFor(path("song.kar")).state, ExaminedState::Ready);
}

TEST_F(ExaminedFileTest, ADvdFolderIsExaminedThroughItsFirstVideoObject) {
    touch("Movie/VIDEO_TS/VIDEO_TS.IFO");
    touch("Movie/VIDEO_TS/VTS_01_1.VOB");
    touch("Movie/VIDEO_TS/VTS_02_1.VOB");
    const ExaminedFile examined = examinedFileFor(path("Movie/VIDEO_TS/VIDEO_TS.IFO"));
    EXPECT_EQ(examined.path, path("Movie/VIDEO_TS/VTS_01_1.VOB"));
    EXPECT_EQ(examined.state, ExaminedState::Ready);
}

TEST_F(ExaminedFileTest, DvdNamesAreFoundInAnyLetterCase) {
    touch("copy/video_ts/video_ts.ifo");
    touch("copy/video_ts/vts_01_1.vob");
    const ExaminedFile examined = examinedFileFor(path("copy/video_ts/video_ts.ifo"));
    EXPECT_EQ(examined.path, path("copy/video_ts/vts_01_1.vob"));
    EXPECT_EQ(examined.state, ExaminedState::Ready);
}

TEST_F(ExaminedFileTest, ADvdFolderWithoutItsVideoObjectIsMissing) {
    touch("VIDEO_TS/VIDEO_TS.IFO");
    const ExaminedFile examined = examinedFileFor(path("VIDEO_TS/VIDEO_TS.IFO"));
    // Nothing on disk supplies the spelling here, so the upper-case name is expected.
    EXPECT_EQ(examined.path, path("VIDEO_TS/VTS_01_1.VOB"));
    EXPECT_EQ(examined.state, ExaminedState::FileMissing);
}

TEST_F(ExaminedFileTest, MissingFilesFoldersAndNoPathAreMissing) {
    ASSERT_TRUE(QDir().mkpath(path("folder.mkv")));
    for (const QString& played : {path("gone.mkv"), path("folder.mkv"), QString()}) {
        const ExaminedFile examined = examinedFileFor(played);
        // The played path comes back unchanged, even when it is a null string or names a folder.
        EXPECT_EQ(examined.path, played);
        EXPECT_EQ(examined.state, ExaminedState::FileMissing) << played.toStdString();
    }
}

}  // namespace
}  // namespace reelvista::mediainfo

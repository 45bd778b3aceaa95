/*
 * Runs readMediaProperties on fixture files and compares the display texts it returns. In the
 * stream list the video line comes first, even for a file without video, and the audio lines
 * follow, so index 1 is Audio #1. The examined flag tells a file that was read but not recognised,
 * which still gets an empty video line, from one that could not be examined, which gets no lines.
 * The helpers turn Qt strings into std::string for the gmock matchers.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <clocale>
#include <string>

#include "playback/mediainfo/MediaProperties.h"
#include "tests/support/TestSupport.h"

namespace reelvista::mediainfo {
namespace {

using test::fixture;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

using test::existingFixture;

std::string str(const QString& text) {
    return text.toStdString();
}

// Keeps the order, since ElementsAre checks position and count as well as text.
std::vector<std::string> lines(const QStringList& texts) {
    std::vector<std::string> result;
    for (const QString& text : texts)
        result.push_back(text.toStdString());
    return result;
}

TEST(MediaPropertiesTest, DescribesAMatroskaMovie) {
    const QString path = existingFixture("mkv3.mkv");
    const MediaProperties properties = readMediaProperties(path);
    EXPECT_TRUE(properties.examined);
    EXPECT_EQ(properties.file, path);
    EXPECT_EQ(properties.format, "Matroska");
    EXPECT_THAT(str(properties.size), MatchesRegex("[0-9.]+ KiB"));
    EXPECT_THAT(str(properties.length), MatchesRegex("4 s [0-9]+ ms"));
    EXPECT_EQ(properties.videoSize, "160 x 120");
    EXPECT_EQ(properties.author, "");
    // Whole strings are compared, so the two spaces ending the video line are part of the expected
    // text.
    EXPECT_THAT(lines(properties.streams),
                ElementsAre("Video: MPEG-4 Visual ASP 160x120 (4:3) 25.000 FPS  ",
                            "Audio #1: AAC LC 48000Hz 2ch  [Chinese]",
                            "Audio #2: AAC LC 48000Hz 2ch  [English]",
                            "Audio #3: AAC LC 48000Hz 2ch  [Japanese]"));
    EXPECT_THAT(str(properties.report), HasSubstr("Matroska"));
    EXPECT_THAT(str(properties.report), HasSubstr("mkv3.mkv"));
}

TEST(MediaPropertiesTest, AnAudioOnlyFileHasAnEmptyVideoLine) {
    const MediaProperties properties = readMediaProperties(existingFixture("tone.mp3"));
    EXPECT_EQ(properties.format, "MPEG Audio");
    // Width and height are both empty, which leaves just the separator between them.
    EXPECT_EQ(properties.videoSize, " x ");
    EXPECT_THAT(
        lines(properties.streams),
        ElementsAre("Video:  x ()   ", "Audio #1: MPEG-1 Audio layer 3 48000Hz 2ch 128 kb/s"));
}

TEST(MediaPropertiesTest, ADvdFolderIsDescribedByItsFirstVideoObject) {
    const QString vob = existingFixture("dvd2audio/VIDEO_TS/VTS_01_1.VOB");
    const MediaProperties properties =
        readMediaProperties(existingFixture("dvd2audio/VIDEO_TS/VIDEO_TS.IFO"));
    EXPECT_EQ(properties.file, vob);
    EXPECT_EQ(properties.format, "MPEG-PS");
    // The size of that one file, not of the whole folder.
    const double kib = QFileInfo(vob).size() / 1024.0;
    // One decimal, so 1536 bytes would read "1.5 KiB". The unit is fixed here, so the fixture must
    // stay small enough to be shown in KiB.
    EXPECT_EQ(properties.size, QString::number(kib, 'f', 1) + " KiB");
    EXPECT_EQ(properties.videoSize, "352 x 288");
    EXPECT_THAT(
        lines(properties.streams),
        ElementsAre(MatchesRegex("Video: MPEG-2 Video 352x288 \\(4:3\\) 25.000 FPS  .*"),
                    "Audio #1: AC3 48000Hz 2ch 448 kb/s", "Audio #2: AC3 48000Hz 2ch 448 kb/s"));
}

TEST(MediaPropertiesTest, AKaraokeFileIsDescribedByItsSound) {
    const MediaProperties properties = readMediaProperties(existingFixture("karaoke.cdg"));
    EXPECT_EQ(properties.file, existingFixture("karaoke.mp3"));
    EXPECT_EQ(properties.format, "MPEG Audio");
    EXPECT_EQ(properties.streams.value(0), "Video:  x ()   ");
}

TEST(MediaPropertiesTest, AKaraokeFileWithoutItsSoundShowsNothing) {
    const MediaProperties properties = readMediaProperties(existingFixture("lonely.cdg"));
    EXPECT_FALSE(properties.examined);
    // Unlike a missing ordinary file, whose path is still shown, a song without its sound leaves
    // even the file empty.
    EXPECT_EQ(properties.file, "");
    EXPECT_TRUE(properties.streams.isEmpty());
}

TEST(MediaPropertiesTest, AMissingFileShowsOnlyItsPath) {
    // The null string stands for nothing being played; it must come back as an empty file text.
    for (const QString& played : {fixture(QStringLiteral("deleted since.mkv")), QString()}) {
        const MediaProperties properties = readMediaProperties(played);
        EXPECT_FALSE(properties.examined);
        EXPECT_EQ(properties.file, played);
        EXPECT_EQ(properties.format, "");
        EXPECT_TRUE(properties.streams.isEmpty());
        EXPECT_EQ(properties.report, "");
    }
}

TEST(MediaPropertiesTest, WhatTheLibraryDoesNotRecogniseGivesEmptyValues) {
    for (const char* name : {"notvideo.mkv", "empty.mkv"}) {
        const MediaProperties properties = readMediaProperties(existingFixture(name));
        // Being examined means the file could be read, not that a format was found.
        EXPECT_TRUE(properties.examined) << name;
        EXPECT_EQ(properties.format, "") << name;
        EXPECT_EQ(properties.videoSize, " x ") << name;
        EXPECT_THAT(lines(properties.streams), ElementsAre("Video:  x ()   ")) << name;
    }
}

TEST(MediaPropertiesTest, AChineseNameOpensWhateverTheLocale) {
    const QString path = existingFixture("卡拉 OK 歌曲 一.mkv");
    // Copied into a std::string because a later setlocale call may overwrite the text the returned
    // pointer refers to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    const MediaProperties properties = readMediaProperties(path);
    // The locale belongs to the whole process, so it is put back before the checks and later tests
    // run.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(properties.format, "Matroska");
    EXPECT_EQ(properties.streams.value(1), "Audio #1: AAC LC 48000Hz 2ch  [Chinese]");
    EXPECT_THAT(str(properties.report), HasSubstr("卡拉 OK 歌曲 一.mkv"));
}

TEST(MediaPropertiesTest, AFileOfMoreThanFourGigabytesIsMeasuredWhole) {
    // A sparse copy: the movie's bytes, then zeros up to 4.5 GiB.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString big = folder.filePath(QStringLiteral("big movie.mkv"));
    ASSERT_TRUE(QFile::copy(existingFixture("mkv3.mkv"), big));
    QFile file(big);
    // 4608 MiB is 4831838208 bytes, past the 32-bit limit of 4294967296. The qint64 cast keeps the
    // product from overflowing int; a size cut to 32 bits would come out as 512 MiB instead of
    // 4.500 GiB.
    ASSERT_TRUE(file.resize(qint64(4608) * 1024 * 1024));
    const MediaProperties properties = readMediaProperties(big);
    EXPECT_EQ(properties.size, "4.500 GiB");
    EXPECT_EQ(properties.format, "Matroska");
    // One video and three audio lines, as for the small original: the zeros add no stream.
    EXPECT_EQ(properties.streams.size(), 4);
}

}  // namespace
}  // namespace reelvista::mediainfo

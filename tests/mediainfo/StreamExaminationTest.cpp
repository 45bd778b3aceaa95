/*
 * Runs examineStreams on media fixtures and checks what it reports: whether a file was examined,
 * whether it counts as multi-stream, how many audio streams it has, which captions the sound items
 * get and which path was really read. Expected captions come from captions(), which fills the same
 * fixed-size array as the result, so comparing them also covers the items that must stay blank.
 * One test repeats the call under the C locale, which ProcessLocale sets and puts back.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include <clocale>
#include <string>

#include "playback/mediainfo/StreamExamination.h"
#include "tests/support/TestSupport.h"

namespace reelvista::mediainfo {
namespace {

using test::fixture;

using test::existingFixture;

// Slots beyond the given texts stay null QStrings, which compare equal to empty ones, so
// captions({}) expects every item to be blank. Pass at most kSoundItemCount texts: the array's
// operator[] does not check the index.
std::array<QString, kSoundItemCount> captions(std::initializer_list<const char*> texts) {
    std::array<QString, kSoundItemCount> result;
    std::size_t i = 0;
    for (const char* text : texts)
        result[i++] = QString::fromUtf8(text);
    return result;
}

// Being examined does not depend on finding streams: notvideo.mkv and empty.mkv report examined
// with no audio. Nor does multi-stream follow from the audio count alone: noaudio.mkv has 0
// streams and is multi-stream, tone.mp3 has 1 and is not.
TEST(StreamExaminationTest, NamesTheSoundItemsAfterTheFilesStreams) {
    struct Case {
        const char* file;
        bool multiStream;
        int audioCount;
        std::array<QString, kSoundItemCount> captions;
    };
    const Case cases[] = {
        {"mkv3.mkv", true, 3,
         captions({"#1: AAC LC 48000Hz 2ch  [Chinese]", "#2: AAC LC 48000Hz 2ch  [English]",
                   "#3: AAC LC 48000Hz 2ch  [Japanese]"})},
        {"avi2.avi", true, 2,
         captions({"#1: PCM 48000Hz 2ch 1 536 kb/s", "#2: PCM 48000Hz 2ch 1 536 kb/s"})},
        // MPEG-2 video makes a program stream with one audio stream multi-stream.
        {"ps1.mpg", true, 1, captions({"#1: MPEG-1 Audio layer 2 48000Hz 2ch 384 kb/s"})},
        {"ps2.mpg", true, 2,
         captions({"#1: MPEG-1 Audio layer 2 48000Hz 2ch 384 kb/s",
                   "#2: MPEG-1 Audio layer 2 48000Hz 2ch 384 kb/s"})},
        {"ts1.ts", true, 1, captions({"#1: MPEG-1 Audio layer 2 48000Hz 2ch 384 kb/s"})},
        // MPEG-1 video in a program stream with one audio stream: the channel modes apply.
        {"vcd_lr.dat", false, 1, captions({"#1: MPEG-1 Audio layer 2 44100Hz 2ch 224 kb/s"})},
        {"tone.mp3", false, 1, captions({"#1: MPEG-1 Audio layer 3 48000Hz 2ch 128 kb/s"})},
        {"noaudio.mkv", true, 0, captions({})},
        {"karaoke.cdg", false, 1, captions({"#1: MPEG-1 Audio layer 3 48000Hz 2ch 128 kb/s"})},
        {"dvd2audio/VIDEO_TS/VIDEO_TS.IFO", true, 2,
         captions({"#1: AC3 48000Hz 2ch 448 kb/s", "#2: AC3 48000Hz 2ch 448 kb/s"})},
        {"notvideo.mkv", false, 0, captions({})},
        {"empty.mkv", false, 0, captions({})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const StreamExamination examination = examineStreams(existingFixture(c.file));
        EXPECT_TRUE(examination.examined);
        EXPECT_EQ(examination.multiStream, c.multiStream);
        EXPECT_EQ(examination.audioCount, c.audioCount);
        // Compared one by one so that a failure names the item, counted from 1 as in the captions.
        for (std::size_t i = 0; i < kSoundItemCount; ++i)
            EXPECT_EQ(examination.captions[i], c.captions[i]) << "item " << i + 1;
    }
}

// The path played and the path examined may differ: a .cdg leads to the .mp3 of the same base
// name, and a disc's VIDEO_TS.IFO to its first title's VOB. Only the file name is compared, so the
// place of the fixtures does not matter.
TEST(StreamExaminationTest, SubstitutedFilesAreTheOnesExamined) {
    EXPECT_EQ(QFileInfo(examineStreams(existingFixture("karaoke.cdg")).file).fileName(),
              "karaoke.mp3");
    EXPECT_EQ(QFileInfo(examineStreams(existingFixture("dvd2audio/VIDEO_TS/VIDEO_TS.IFO")).file)
                  .fileName(),
              "VTS_01_1.VOB");
}

// audioCount keeps the true number, 8, while the captions end with the array. A stream without a
// language still ends in the blank that comes before the missing bit rate.
TEST(StreamExaminationTest, OnlyTheFirstSixOfEightStreamsAreNamed) {
    const StreamExamination examination = examineStreams(existingFixture("audio8.mkv"));
    EXPECT_EQ(examination.audioCount, 8);
    EXPECT_TRUE(examination.multiStream);
    EXPECT_EQ(examination.captions,
              captions({"#1: AAC LC 48000Hz 2ch  [Chinese]", "#2: AAC LC 48000Hz 2ch ",
                        "#3: AAC LC 48000Hz 2ch ", "#4: AAC LC 48000Hz 2ch  [English]",
                        "#5: AAC LC 48000Hz 2ch ", "#6: AAC LC 48000Hz 2ch "}));
}

TEST(StreamExaminationTest, NothingIsExaminedWithoutAFile) {
    const QString missing = fixture(QStringLiteral("no such file.mkv"));
    // Three ways to have nothing to examine: a .cdg that exists but leads to no audio file, a path
    // that names no file, and a null path.
    for (const QString& played : {existingFixture("lonely.cdg"), missing, QString()}) {
        const StreamExamination examination = examineStreams(played);
        EXPECT_FALSE(examination.examined) << played.toStdString();
        EXPECT_FALSE(examination.multiStream);
        EXPECT_EQ(examination.captions, captions({}));
    }
}

// Restores the process locale that a test changes.
class ProcessLocale {
  public:
    // setlocale with nullptr only asks for the current name. The text it returns may be
    // overwritten by the next setlocale call, so it is copied into previous_ before the body
    // changes the locale.
    explicit ProcessLocale(const char* name) : previous_(std::setlocale(LC_ALL, nullptr)) {
        std::setlocale(LC_ALL, name);
    }
    ~ProcessLocale() { std::setlocale(LC_ALL, previous_.c_str()); }

  private:
    std::string previous_;
};

TEST(StreamExaminationTest, AChineseNameWithBlanksOpensUnderTheCLocale) {
    const QString path = existingFixture("卡拉 OK 歌曲 一.mkv");
    // Set after the path is looked up, so that the examination is what runs under the C locale; it
    // stays in force until the end of the test.
    ProcessLocale c("C");
    const StreamExamination examination = examineStreams(path);
    EXPECT_TRUE(examination.examined);
    EXPECT_TRUE(examination.multiStream);
    EXPECT_EQ(examination.captions[0], "#1: AAC LC 48000Hz 2ch  [Chinese]");
    // The thread's own locale is back as it was.
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
}

}  // namespace
}  // namespace reelvista::mediainfo

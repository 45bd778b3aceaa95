/*
 * Checks, from literal values alone, the functions that word the stream details and the rules that
 * choose the sound items. streamCaption, audioLine and videoLine piece texts together,
 * countFromText turns a text into a number, and isMultiStream and soundItemShownAfterChoice answer
 * yes or no. The tests share no state, so a row can be added to a table without touching the
 * others.
 */
#include <gtest/gtest.h>

#include "playback/mediainfo/MediaInfoFile.h"
#include "playback/mediainfo/StreamExamination.h"
#include "playback/mediainfo/StreamTexts.h"

namespace reelvista::mediainfo {
namespace {

// The index counts from 0 and the text from 1, so index 9 gives "#10". An empty bit rate keeps the
// blank before it, hence two blanks before "[Chinese]", while a language that is empty or all
// blanks loses its brackets as well. The audio line is the caption with "Audio " in front.
TEST(StreamTextsTest, CaptionsAndAudioLinesArePiecedTogether) {
    struct Case {
        int index;
        AudioStreamText stream;
        const char* caption;
        const char* line;
    };
    // The inner braces fill AudioStreamText in order: codec, sampling rate, channels, bit rate,
    // language.
    const Case cases[] = {
        {0,
         {"AC-3", "48000", "6", "448 kb/s", "English"},
         "#1: AC-3 48000Hz 6ch 448 kb/s [English]",
         "Audio #1: AC-3 48000Hz 6ch 448 kb/s [English]"},
        {1,
         {"AAC LC", "48000", "2", "", "Chinese"},
         "#2: AAC LC 48000Hz 2ch  [Chinese]",
         "Audio #2: AAC LC 48000Hz 2ch  [Chinese]"},
        {2,
         {"PCM", "44100", "2", "1 411 kb/s", ""},
         "#3: PCM 44100Hz 2ch 1 411 kb/s",
         "Audio #3: PCM 44100Hz 2ch 1 411 kb/s"},
        {9,
         {"MP3", "48000", "2", "128 kb/s", "   "},
         "#10: MP3 48000Hz 2ch 128 kb/s",
         "Audio #10: MP3 48000Hz 2ch 128 kb/s"},
        // A language with blanks around it is shown as the library gives it.
        {0,
         {"DTS", "48000", "6", "1 509 kb/s", " fr "},
         "#1: DTS 48000Hz 6ch 1 509 kb/s [ fr ]",
         "Audio #1: DTS 48000Hz 6ch 1 509 kb/s [ fr ]"},
        {0, {}, "#1:  Hz ch ", "Audio #1:  Hz ch "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(streamCaption(c.index, c.stream), QString::fromUtf8(c.caption));
        EXPECT_EQ(audioLine(c.index, c.stream), QString::fromUtf8(c.line));
    }
}

// Two blanks stand before the bit rate even when every value is there. With all of them empty, the
// line therefore ends in three: one after the closing bracket and those two.
TEST(StreamTextsTest, TheVideoLineKeepsItsSeparatorsWhenValuesAreMissing) {
    EXPECT_EQ(videoLine({"MPEG-2 Video", "720", "576", "16:9", "25.000 FPS", "6 000 kb/s"}),
              "Video: MPEG-2 Video 720x576 (16:9) 25.000 FPS  6 000 kb/s");
    EXPECT_EQ(videoLine({}), "Video:  x ()   ");
}

// Blanks around the number are ignored, but the rest must be a plain decimal count: "2.5" is not
// cut to 2, nor is "0x10" read as 16. A result of 0 does not tell a real "0" from a text that is
// no number.
TEST(StreamTextsTest, CountsThatAreNoNumberAreZero) {
    const std::pair<const char*, int> cases[] = {{"3", 3},   {" 2 ", 2}, {"", 0},
                                                 {"abc", 0}, {"-1", 0},  {"2.5", 0},
                                                 {"0", 0},   {"12", 12}, {"0x10", 0}};
    for (const auto& [text, count] : cases)
        EXPECT_EQ(countFromText(QString::fromLatin1(text)), count) << text;
}

// Some containers are multi-stream whatever they hold, as "MPEG-2" with no streams shows. MPEG-PS
// needs a second audio stream or MPEG-2 video, and WebM stays false even with two. Case and outer
// blanks do not count, and the beginning of the codec's name is enough: " mpeg-2v" matches,
// "MPEG-" is too short.
TEST(MultiStreamRuleTest, FollowsTheContainerTableAndTheMpeg2VideoRule) {
    struct Case {
        const char* format;
        int audioCount;
        const char* videoCodec;
        bool multiStream;
    };
    const Case cases[] = {
        {"AVI", 1, "JPEG", true},
        {"avi ", 0, "", true},
        {"Matroska", 1, "AVC", true},
        {"MPEG-4", 1, "AVC", true},
        {"MPEG-TS", 1, "MPEG-1 Video", true},
        {"MPEG-2", 0, "", true},
        {"MPEG-PS", 1, "MPEG-1 Video", false},
        {"MPEG-PS", 2, "MPEG-1 Video", true},
        {"MPEG-PS", 0, "", false},
        {"MPEG-PS", 1, "MPEG-2 Video", true},
        {"MPEG Audio", 1, "", false},
        {"WebM", 2, "VP9", false},
        {"Ogg", 1, " mpeg-2v", true},
        {"", 0, "", false},
        {"MPEG-PS", 1, "MPEG-", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isMultiStream(QString::fromLatin1(c.format), c.audioCount,
                                QString::fromLatin1(c.videoCodec)),
                  c.multiStream)
            << c.format << " " << c.audioCount << " " << c.videoCodec;
}

// Items 1 to 3 show even for an empty list. Items 4 to 6 need a list longer than their number,
// since the video takes one entry: six entries hold five audio streams, so item 5 shows and item 6
// does not.
TEST(MultiStreamRuleTest, ExtraSoundItemsShowWhenTheStreamListIsLongEnough) {
    // A list of six entries: the video and five audio streams.
    EXPECT_TRUE(soundItemShownAfterChoice(4, 6));
    EXPECT_TRUE(soundItemShownAfterChoice(5, 6));
    EXPECT_FALSE(soundItemShownAfterChoice(6, 6));
    EXPECT_FALSE(soundItemShownAfterChoice(4, 4));
    EXPECT_TRUE(soundItemShownAfterChoice(6, 9));
    for (int tag = 1; tag <= 3; ++tag)
        EXPECT_TRUE(soundItemShownAfterChoice(tag, 0));
    // A tag outside 1 to 6 is refused however long the list is.
    EXPECT_FALSE(soundItemShownAfterChoice(0, 9));
    EXPECT_FALSE(soundItemShownAfterChoice(7, 9));
}

}  // namespace
}  // namespace reelvista::mediainfo

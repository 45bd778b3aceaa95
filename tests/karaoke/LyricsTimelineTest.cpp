/*
 * Checks how LyricsTimeline puts lines in order, fills in the times they lack and tells for a
 * moment which line is current, which comes next and how far the singing is. The helpers build the
 * two kinds of line: one spread evenly over its time, and one with a start for each word. at()
 * answers with indexes into the sorted lines, -1 standing for none, and with the sung part as a
 * number of characters and as a share.
 */
#include <gtest/gtest.h>

#include "playback/karaoke/LyricsTimeline.h"

using reelvista::karaoke::LyricsLine;
using reelvista::karaoke::LyricsTimeline;
using reelvista::karaoke::LyricsWord;

namespace {

// Sets neither an end nor words. The timeline then ends the line at the next start, or after 5 s
// for the last, and spreads the characters evenly.
LyricsLine evenLine(qint64 start, const char* text) {
    LyricsLine line;
    line.startMs = start;
    line.text = QString::fromUtf8(text);
    return line;
}

// The list must not be empty, as its first word gives the line's start. The default end of -1
// means not given; the text is left for the timeline to build from the words.
LyricsLine wordLine(QList<LyricsWord> words, qint64 end = -1) {
    LyricsLine line;
    line.startMs = words.first().startMs;
    line.endMs = end;
    line.words = words;
    return line;
}

// 我爱你 sung word by word up to 12 s; then an even line at 15 s and a last line at 20 s.
LyricsTimeline song() {
    // The lines are handed over out of order on purpose; the indexes in the tests are those after
    // sorting.
    return LyricsTimeline({QStringLiteral("歌名"), QStringLiteral("歌手")},
                          {evenLine(20000, "一二三四"),
                           wordLine({{10000, QStringLiteral("我")},
                                     {10500, QStringLiteral("爱")},
                                     {11000, QStringLiteral("你")}},
                                    12000),
                           evenLine(15000, "ABCDEFGHIJ")});
}

struct MomentCase {
    qint64 ms;
    int current;
    int next;
    // Whole characters plus the part of the one being sung, so 2.5 is two and a half.
    double sungCharacters;
};

class LyricsTimelineMoments : public ::testing::TestWithParam<MomentCase> {};

TEST_P(LyricsTimelineMoments, TellTheLinesAndTheSungPart) {
    const MomentCase& c = GetParam();
    const LyricsTimeline::Moment moment = song().at(c.ms);
    EXPECT_EQ(moment.current, c.current);
    EXPECT_EQ(moment.next, c.next);
    EXPECT_NEAR(moment.sungCharacters, c.sungCharacters, 1e-9);
}

// The even line has ten characters over 5 s, so 1000 ms in gives 10 × 1000 / 5000 = 2. The last
// has four: 2500 of 5000 ms gives 2, and at 90000 the count stays at 4 with the line still
// current.
INSTANTIATE_TEST_SUITE_P(Moments, LyricsTimelineMoments,
                         ::testing::Values(MomentCase{0, -1, 0, 0},  // the title lines show
                                           MomentCase{9999, -1, 0, 0},
                                           MomentCase{10000, 0, 1, 0},    // the first word starts
                                           MomentCase{10250, 0, 1, 0.5},  // half of 我
                                           MomentCase{10500, 0, 1, 1},    // 我 sung
                                           MomentCase{11500, 0, 1, 2.5},  // half of 你
                                           MomentCase{12000, 0, 1, 3},    // the words' end
                                           MomentCase{14000, 0, 1, 3},  // stays until the next line
                                           MomentCase{15000, 1, 2, 0},  // spread over 15 … 20 s
                                           MomentCase{16000, 1, 2, 2}, MomentCase{17500, 1, 2, 5},
                                           MomentCase{20000, 2, -1, 0},  // the last line: 5 s
                                           MomentCase{22500, 2, -1, 2},
                                           MomentCase{90000, 2, -1, 4}));

TEST(LyricsTimeline, SortsTheLinesAndKeepsTheTitle) {
    const LyricsTimeline timeline = song();
    ASSERT_EQ(timeline.lines().size(), 3);
    EXPECT_EQ(timeline.lines()[0].text, QStringLiteral("我爱你"));
    EXPECT_EQ(timeline.lines()[1].endMs, 20000);
    EXPECT_EQ(timeline.lines()[2].endMs, 25000);
    EXPECT_EQ(timeline.titleLines(), QStringList({QStringLiteral("歌名"), QStringLiteral("歌手")}));
}

TEST(LyricsTimeline, LastWordIsSungAtMostASecond) {
    const LyricsTimeline timeline(
        {}, {wordLine({{1000, QStringLiteral("a")}, {2000, QStringLiteral("b")}}),
             evenLine(30000, "later")});
    // "b" starts at 2000 and the next line at 30000, yet it is sung by 3000. At 2500 that makes 1
    // + 0.5 = 1.5 of 2 characters, a share of 0.75.
    EXPECT_NEAR(timeline.at(2500).sungCharacters, 1.5, 1e-9);
    EXPECT_NEAR(timeline.at(3000).sungCharacters, 2, 1e-9);
    EXPECT_NEAR(timeline.at(2500).sungShare, 0.75, 1e-9);
}

TEST(LyricsTimeline, WordsBeforeTheirLineOrOutOfOrderAreHeldBack) {
    LyricsLine line = wordLine(
        {{5000, QStringLiteral("a")}, {4000, QStringLiteral("b")}, {6000, QStringLiteral("c")}});
    line.startMs = 5000;
    // Word times are now 3000, 4000 and 6000 in a line that starts at 5000; the first two are
    // raised to 5000. Two words then start together, so the first has a length of zero and must
    // count as sung without a division by it.
    line.words.first().startMs = 3000;
    const LyricsTimeline timeline({}, {line});
    const auto& words = timeline.lines().first().words;
    EXPECT_EQ(words[0].startMs, 5000);
    EXPECT_EQ(words[1].startMs, 5000);
    EXPECT_EQ(words[2].startMs, 6000);
    EXPECT_NEAR(timeline.at(4000).sungCharacters, 0, 1e-9);
    EXPECT_NEAR(timeline.at(5000).sungCharacters, 1, 1e-9);  // "a" lasts no time
}

TEST(LyricsTimeline, LinesStartingTogetherShowTheLastOfThem) {
    const LyricsTimeline timeline(
        {}, {evenLine(1000, "first"), evenLine(1000, "second"), evenLine(3000, "third")});
    const auto moment = timeline.at(1500);
    // Lines with equal starts keep their given order, and the earlier one lasts no time. The later
    // one runs from 1000 to 3000, so 2000 is its half.
    EXPECT_EQ(timeline.lines()[moment.current].text, QStringLiteral("second"));
    EXPECT_EQ(moment.next, 2);
    EXPECT_NEAR(timeline.at(1000).sungShare, 0, 1e-9);
    EXPECT_NEAR(timeline.at(2000).sungShare, 0.5, 1e-9);
}

TEST(LyricsTimeline, EmptyTimelineShowsNothing) {
    const LyricsTimeline timeline;
    EXPECT_TRUE(timeline.isEmpty());
    const auto moment = timeline.at(5000);
    EXPECT_EQ(moment.current, -1);
    EXPECT_EQ(moment.next, -1);
}

TEST(LyricsTimeline, EmptyLineCountsAsSung) {
    const LyricsTimeline timeline({}, {evenLine(1000, "")});
    // With no characters the share would be 0 / 0; it is defined as 1.
    EXPECT_NEAR(timeline.at(1000).sungShare, 1, 1e-9);
}

}  // namespace

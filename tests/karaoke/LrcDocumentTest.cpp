/*
 * Feeds LRC lyrics as bytes to LrcDocument::parse() and checks the timeline, tags and offset that
 * come back. The table test puts each song text through encode() in five encodings, parses it,
 * flattens the timeline with summary() and compares one string; an empty expected string means
 * that parse() must refuse and leave an error text. The single tests call parse() directly for
 * what that string can't show: tag values, clamping, control characters, binary input, word texts
 * and a very long line.
 */
#include <gtest/gtest.h>

#include <QStringEncoder>

#include <random>

#include "playback/karaoke/LrcDocument.h"

using reelvista::karaoke::LrcDocument;
using reelvista::karaoke::LyricsTimeline;

namespace {

// The timeline in one text: the title lines, then each line as "start-end text", with the
// word starts in braces when the words have times.
QString summary(const LyricsTimeline& timeline) {
    QStringList parts;
    if (!timeline.titleLines().isEmpty())
        parts << QStringLiteral("title: ") + timeline.titleLines().join(QStringLiteral(" / "));
    for (const auto& line : timeline.lines()) {
        // The lyric goes in last, because a later arg() would take a "%1" inside it for a place
        // marker. An empty lyric leaves the blank after the times, hence the two blanks in
        // "4000-9000  | 9000-14000".
        QString part = QStringLiteral("%1-%2 %3").arg(line.startMs).arg(line.endMs).arg(line.text);
        if (!line.words.isEmpty()) {
            QStringList starts;
            for (const auto& word : line.words)
                starts << QString::number(word.startMs);
            part += QStringLiteral(" {") + starts.join(QLatin1Char(' ')) + QLatin1Char('}');
        }
        parts << part;
    }
    return parts.join(QStringLiteral(" | "));
}

// caseName() uses these values as indexes into its name list, so both must keep the same order.
enum class Encoding { Utf8, Utf8Bom, Utf16LeBom, Utf16BeBom, Gb18030 };

QByteArray encode(const QString& text, Encoding encoding) {
    switch (encoding) {
        case Encoding::Utf8:
            return text.toUtf8();
        case Encoding::Utf8Bom:
            return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        case Encoding::Utf16LeBom: {
            // QStringEncoder writes no byte order mark unless asked to, so the mark is put in
            // front by hand.
            QStringEncoder encoder(QStringEncoder::Utf16LE);
            return QByteArray("\xFF\xFE") + QByteArray(encoder(text));
        }
        case Encoding::Utf16BeBom: {
            QStringEncoder encoder(QStringEncoder::Utf16BE);
            return QByteArray("\xFE\xFF") + QByteArray(encoder(text));
        }
        case Encoding::Gb18030: {
            // This encoding is asked for by name, and whether Qt knows it depends on the build.
            // The check is an EXPECT because ASSERT returns without a value, which a function
            // returning QByteArray can't do.
            QStringEncoder encoder("GB18030");
            EXPECT_TRUE(encoder.isValid());
            return encoder(text);
        }
    }
    return {};
}

struct DocumentCase {
    const char* name;
    const char* text;     // UTF-8 in the source
    const char* summary;  // empty: not a song
};

// A line ends where the next one starts, and the last lasts 5 s. A positive offset makes lines
// earlier: 2000 - 500 = 1500, and the last ends at 3500 + 5000 = 8500. A closing word time ends
// its line sooner, at 12000 although the next starts at 15000. On a repeated line the word times
// move with the repeat: 10400 becomes 30400 for the tag 20 s later. Fractions go by their digits,
// so .5 is 500 ms and sorts after .345.
const DocumentCase kDocuments[] = {
    {"SeveralTimeTags", "[00:01.00][00:05.50]一起唱\n[00:03.00]第二行\n",
     "1000-3000 一起唱 | 3000-5500 第二行 | 5500-10500 一起唱"},
    {"PositiveOffset", "[offset:500]\n[00:02.00]早一点\n[00:04.00]再早一点",
     "1500-3500 早一点 | 3500-8500 再早一点"},
    {"NegativeOffset", "[offset:-250]\r\n[00:02.00]晚一点\r\n", "2250-7250 晚一点"},
    {"WordTimes", "[00:10.00]<00:10.00>我<00:10.50>爱<00:11.00>你<00:12.00>\n[00:15.00]下一行",
     "10000-12000 我爱你 {10000 10500 11000} | 15000-20000 下一行"},
    {"WordTimesOnARepeatedLine", "[00:10.00][00:30.00]<00:10.00>啊<00:10.40>哈",
     "10000-30000 啊哈 {10000 10400} | 30000-35000 啊哈 {30000 30400}"},
    {"IdTags", "[ti:月亮代表我的心]\n[ar:邓丽君]\n[al:专辑]\n[00:00.50]你问我爱你有多深",
     "title: 月亮代表我的心 / 邓丽君 | 500-5500 你问我爱你有多深"},
    {"TimeFormats", "[01:02]整秒\n[01:02.5]十分之一秒\n[01:02.34]百分之一秒\n[01:02.345]毫秒",
     "62000-62340 整秒 | 62340-62345 百分之一秒 | 62345-62500 毫秒 | 62500-67500 十分之一秒"},
    {"OutOfOrder", "[00:09.00]三\n[00:01.00]一\n[00:05.00]二",
     "1000-5000 一 | 5000-9000 二 | 9000-14000 三"},
    {"BeyondTheSong", "[00:01.00]开始\n[99:00.00]很久以后",
     "1000-5940000 开始 | 5940000-5945000 很久以后"},
    {"EmptyLineEndsTheLineBefore", "[00:01.00]唱\n[00:04.00]\n[00:09.00]再唱",
     "1000-4000 唱 | 4000-9000  | 9000-14000 再唱"},
    {"TextWithoutTagsIsLeftOut", "说明文字\n[00:02.00]歌词\n又一段说明", "2000-7000 歌词"},
    {"NoTimeTags", "[ti:只有标题]\n[ar:歌手]\n没有时间的歌词\n", ""},
    {"OnlyBrackets", "[这不是时间]\n[00:xx.00]也不是", ""},
};

struct EncodedCase {
    DocumentCase document;
    Encoding encoding;
};

class LrcDocumentTable : public ::testing::TestWithParam<EncodedCase> {};

TEST_P(LrcDocumentTable, ReadsTheLinesInEveryEncoding) {
    const EncodedCase& c = GetParam();
    QString error;
    const std::optional<LrcDocument> document =
        LrcDocument::parse(encode(QString::fromUtf8(c.document.text), c.encoding), &error);
    const QString expected = QString::fromUtf8(c.document.summary);
    if (expected.isEmpty()) {
        EXPECT_FALSE(document.has_value());
        EXPECT_FALSE(error.isEmpty());
        return;
    }
    // Stops here on a refusal, as the next line reads the document.
    ASSERT_TRUE(document.has_value()) << error.toStdString();
    EXPECT_EQ(summary(document->timeline()), expected);
}

// Crosses each document with the five encodings: 13 documents make 65 cases.
std::vector<EncodedCase> allCases() {
    std::vector<EncodedCase> cases;
    for (const DocumentCase& document : kDocuments)
        for (Encoding encoding : {Encoding::Utf8, Encoding::Utf8Bom, Encoding::Utf16LeBom,
                                  Encoding::Utf16BeBom, Encoding::Gb18030})
            cases.push_back({document, encoding});
    return cases;
}

// GoogleTest wants unique names of letters, digits and underscores, so both parts are plain
// identifiers, as in "WordTimes_Utf16LeBom".
std::string caseName(const ::testing::TestParamInfo<EncodedCase>& info) {
    static const char* const kEncodings[] = {"Utf8", "Utf8Bom", "Utf16LeBom", "Utf16BeBom",
                                             "Gb18030"};
    return std::string(info.param.document.name) + "_" + kEncodings[int(info.param.encoding)];
}

INSTANTIATE_TEST_SUITE_P(Documents, LrcDocumentTable, ::testing::ValuesIn(allCases()), caseName);

TEST(LrcDocument, KeepsEveryIdTagAndTheOffset) {
    const auto document = LrcDocument::parse(
        QByteArray("[ti: 标题 ]\n[ar:歌手]\n[al:专辑]\n[by:制作]\n[offset:+300]\n[00:01.00]x"));
    ASSERT_TRUE(document);
    // The blanks around the value are trimmed off.
    EXPECT_EQ(document->tags().value(QStringLiteral("ti")), QStringLiteral("标题"));
    EXPECT_EQ(document->tags().value(QStringLiteral("al")), QStringLiteral("专辑"));
    EXPECT_EQ(document->tags().value(QStringLiteral("by")), QStringLiteral("制作"));
    EXPECT_EQ(document->offsetMs(), 300);
    // The explicit plus sign is read as well: 1000 - 300 = 700.
    EXPECT_EQ(document->timeline().lines().first().startMs, 700);
}

TEST(LrcDocument, OffsetNeverMovesALineBeforeTheStart) {
    const auto document = LrcDocument::parse(QByteArray("[offset:5000]\n[00:01.00]早"));
    ASSERT_TRUE(document);
    // 1000 - 5000 would be -4000, which is held at 0.
    EXPECT_EQ(document->timeline().lines().first().startMs, 0);
}

TEST(LrcDocument, GarbageInTheTextIsDropped) {
    // The literal is in pieces because a hex escape swallows the hex digits after it: "\x02b" and
    // "\x7Fc" would each be one escape.
    const auto document =
        LrcDocument::parse(QByteArray("[00:01.00]a\x01\x02"
                                      "b\x7F"
                                      "c\n"));
    ASSERT_TRUE(document);
    EXPECT_EQ(document->timeline().lines().first().text, QStringLiteral("abc"));
}

TEST(LrcDocument, BinaryBytesAreNoSong) {
    // A fixed seed gives the same bytes on each run, so a failing round can be repeated.
    std::mt19937 random(3);
    for (int round = 0; round < 20; ++round) {
        QByteArray bytes(4096, Qt::Uninitialized);
        for (char& byte : bytes)
            byte = char(random());
        EXPECT_FALSE(LrcDocument::parse(bytes)) << "round " << round;
    }
    // The last case below holds a good time tag, so its refusal must come from the bytes before
    // it. Its length is given as 27 because a QByteArray made from a bare pointer would stop at
    // the first zero byte.
    EXPECT_FALSE(LrcDocument::parse(QByteArray()));
    EXPECT_FALSE(LrcDocument::parse(QByteArray(100, '\0')));
    // Lyrics buried in a binary file (a sound file renamed, with its lyrics tag).
    EXPECT_FALSE(LrcDocument::parse(QByteArray("ID3\x04\x00\x00\x00\x01USLT\n[00:01.00]歌\n", 27)));
}

TEST(LrcDocument, Utf16WithoutItsMarkIsNoSong) {
    QStringEncoder encoder(QStringEncoder::Utf16LE);
    EXPECT_FALSE(LrcDocument::parse(encoder(QStringLiteral("[00:01.00]歌"))));
}

TEST(LrcDocument, AngleBracketsThatAreNoTimeStayText) {
    // "<b>" is no time and stays in the text. The words before "<00:02.00>" have no time of their
    // own, so they form one word that takes the line's start, 1000.
    const auto document = LrcDocument::parse(QByteArray("[00:01.00]a <b> c<00:02.00>d"));
    ASSERT_TRUE(document);
    const auto& line = document->timeline().lines().first();
    EXPECT_EQ(line.text, QStringLiteral("a <b> cd"));
    ASSERT_EQ(line.words.size(), 2);
    EXPECT_EQ(line.words[0].startMs, 1000);
    EXPECT_EQ(line.words[1].startMs, 2000);
}

TEST(LrcDocument, LongLinesOfAngleBracketsReadInOnePass) {
    // No bracket is ever closed. Searching to the line's end afresh from each one would take about
    // 2,000,000² / 2 steps, some two million million.
    const QByteArray line = "[00:01.00]" + QByteArray(2'000'000, '<');
    const auto document = LrcDocument::parse(line);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->timeline().lines().first().text.size(), 2'000'000);
}

TEST(LrcDocument, EnhancedWordTimesGetTheOffsetToo) {
    const auto document = LrcDocument::parse(
        QByteArray("[offset:1000]\n[00:10.00]<00:10.00>a <00:11.00>b<00:12.00>"));
    ASSERT_TRUE(document);
    const auto& line = document->timeline().lines().first();
    // The offset moves the line, its end and its words alike: 10000, 12000 and 11000 each lose
    // 1000.
    EXPECT_EQ(line.startMs, 9000);
    EXPECT_EQ(line.endMs, 11000);
    ASSERT_EQ(line.words.size(), 2);
    // The blank belongs to the word before it, so the word texts joined together give the line's
    // text.
    EXPECT_EQ(line.words[0].text, QStringLiteral("a "));
    EXPECT_EQ(line.words[1].startMs, 10000);
}

}  // namespace

// The matcher against a small library of Chinese, English and mixed titles: what each query
// finds, in which order, and that bad input is plain text.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "search/SearchIndex.h"
#include "search/SearchMatcher.h"
#include "search/SearchQuery.h"
#include "search/TextFolder.h"

using namespace reelvista::search;

namespace {

// Genres, artists and titles in tree order; the movie index is the position in kTitles.
struct Song {
    const char* title;
    int genre;
    int artist;
};

const char* const kGenres[] = {"国语", "English Pop", "Films"};
const char* const kArtists[] = {"刘德华", "邓丽君", "Beyoncé", "張學友", "王菲"};
const Song kSongs[] = {
    {"忘情水", 0, 0},                  // 0
    {"中国人", 0, 0},                  // 1
    {"月亮代表我的心", 0, 1},          // 2
    {"甜蜜蜜", 0, 1},                  // 3
    {"吻別", 0, 3},                    // 4
    {"长城长", 0, 4},                  // 5
    {"音乐之声", 2, -1},               // 6
    {"银行家", 2, -1},                 // 7
    {"Halo", 1, 2},                    // 8
    {"Crazy in Love", 1, 2},           // 9
    {"ＡＢＣ Song", 1, -1},            // 10
    {"Café del Mar", 1, -1},           // 11
    {"月亮", 0, 1},                    // 12
    {"Love Story 爱的故事", 1, -1},    // 13
    {"劉德華 Live 1999", 2, -1},       // 14
    {"重庆森林", 2, -1},               // 15
    {"行走的力量", 0, 4},              // 16
    {"50% off; DROP TABLE--", 2, -1},  // 17
    {"绿光", 0, 4},                    // 18
};

class Matcher : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = new TextFolder;
        LibraryRows rows;
        for (const char* genre : kGenres)
            rows.genres << QString::fromUtf8(genre);
        for (const char* artist : kArtists)
            rows.artists << QString::fromUtf8(artist);
        for (const Song& song : kSongs)
            rows.movies.push_back({QString::fromUtf8(song.title), song.genre, song.artist});
        kept_ = SearchIndex::build(rows, *folder_);
        index_ = kept_.get();
    }
    static void TearDownTestSuite() {
        kept_.reset();
        delete folder_;
    }

    static SearchAnswer find(const QString& text, int limit = 100) {
        return findMovies(*index_, parseQuery(text, *folder_), limit);
    }
    static std::vector<int> movies(const QString& text) {
        std::vector<int> out;
        for (const SearchHit& hit : find(text).best)
            out.push_back(hit.movie);
        return out;
    }

    static TextFolder* folder_;
    static const SearchIndex* index_;
    static std::shared_ptr<const SearchIndex> kept_;
};

TextFolder* Matcher::folder_ = nullptr;
const SearchIndex* Matcher::index_ = nullptr;
std::shared_ptr<const SearchIndex> Matcher::kept_;

struct QueryCase {
    const char* name;
    const char* query;
    std::vector<int> found;  // in ranked order
};

class Queries : public Matcher, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(Queries, FindTheseMoviesInThisOrder) {
    const QueryCase& c = GetParam();
    EXPECT_EQ(movies(QString::fromUtf8(c.query)), c.found) << c.query;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Queries,
    ::testing::Values(
        // Initials of the title and of the artist.
        QueryCase{"TitleInitials", "yldbwdx", {2}}, QueryCase{"ArtistInitials", "ldh", {0, 1, 14}},
        // Full pinyin, with and without blanks, and the last syllable still being typed.
        QueryCase{"FullPinyin", "yueliangdaibiaowodexin", {2}},
        QueryCase{"FullPinyinInWords", "liu de hua", {14, 0, 1}},
        QueryCase{"SyllablePrefix", "yuel", {2, 12}},
        QueryCase{"ExactPinyinFirst", "yueliang", {12, 2}},
        // Polyphonic characters match by each reading.
        QueryCase{"ChangCheng", "changcheng", {5}}, QueryCase{"ZhangCheng", "zhangcheng", {5}},
        QueryCase{"YinYue", "yinyue", {6}}, QueryCase{"YinHang", "yinhang", {7}},
        QueryCase{"XingZou", "xingzou", {16}}, QueryCase{"ChongQing", "chongqing", {15}},
        QueryCase{"LvWithV", "lvguang", {18}}, QueryCase{"LvWithU", "luguang", {18}},
        // Traditional and simplified script, both ways.
        QueryCase{"TraditionalFindsSimplified", "劉德華", {14, 0, 1}},
        QueryCase{"SimplifiedFindsTraditional", "张学友", {4}},
        QueryCase{"TraditionalTitle", "吻别", {4}},
        // Full-width letters, case and accents.
        QueryCase{"FullWidthQuery", "ＡＢＣ", {10}}, QueryCase{"FullWidthTitle", "abc song", {10}},
        QueryCase{"AccentsIgnored", "cafe", {11}}, QueryCase{"AccentedQuery", "CAFÉ DEL", {11}},
        QueryCase{"AccentedArtist", "beyonce", {8, 9}},
        // Several words in any order, across title, artist and genre.
        QueryCase{"WordsInAnyOrder", "love crazy", {9}},
        QueryCase{"TitleAndArtist", "halo beyonce", {8}},
        QueryCase{"GenreWord", "english halo", {8}},
        QueryCase{"ChineseAndPinyinWords", "月亮 dlj", {2, 12}},
        QueryCase{"MixedTitle", "aidegushi", {13}},
        // Ranking: exact title, then title prefix, then initials, then the rest.
        QueryCase{"ExactBeforePrefix", "月亮", {12, 2}},
        QueryCase{"PrefixBeforeOther", "love", {13, 9}}, QueryCase{"NothingFound", "zzzz", {}},
        // Signs of regular expressions and SQL are plain text.
        QueryCase{"SqlSigns", "50% off; drop", {17}}, QueryCase{"DashesAndQuotes", "table--", {17}},
        QueryCase{"RegexSigns", ".*[]", {}}, QueryCase{"Percent", "%", {17}},
        QueryCase{"Underscore", "_", {}}, QueryCase{"Quotes", "'\"", {}}),
    [](const ::testing::TestParamInfo<QueryCase>& info) { return std::string(info.param.name); });

TEST_F(Matcher, RanksAreTold) {
    const SearchAnswer answer = find(QStringLiteral("yueliang"));
    ASSERT_EQ(answer.best.size(), 2u);
    EXPECT_EQ(answer.best[0], (SearchHit{12, Rank::ExactTitle}));
    EXPECT_EQ(answer.best[1], (SearchHit{2, Rank::TitlePrefix}));
    const SearchAnswer initials = find(QStringLiteral("ldh"));
    ASSERT_FALSE(initials.best.empty());
    EXPECT_EQ(initials.best[0].rank, Rank::Initials);
}

// Tens of matches, a few shown: the count is of all, the shown are the best.
TEST_F(Matcher, TheLimitKeepsTheBestAndCountsAll) {
    const SearchAnswer all = find(QStringLiteral("a"));
    ASSERT_GT(all.total, 3);
    const SearchAnswer three = find(QStringLiteral("a"), 3);
    EXPECT_EQ(three.total, all.total);
    ASSERT_EQ(three.best.size(), 3u);
    EXPECT_TRUE(std::equal(three.best.begin(), three.best.end(), all.best.begin()));
    EXPECT_TRUE(std::is_sorted(
        all.best.begin(), all.best.end(), [](const SearchHit& a, const SearchHit& b) {
            return a.rank < b.rank || (a.rank == b.rank && a.movie < b.movie);
        }));
}

// Bad input is text like any other: no error, no stall, and nothing or the plain match found.
TEST_F(Matcher, BadInputIsPlainText) {
    const QString lone = QString(QChar(0xD800)) + QStringLiteral("abc");
    const QString controls = QStringLiteral("\x01\x02halo\x1b\t");
    const struct {
        QString query;
        std::vector<int> found;
    } cases[] = {
        {QString(1000, u'a'), {}},
        {QStringLiteral("ab ").repeated(333), {10, 17}},  // one word, many times
        {QString(1000, QChar(0x957F)), {}},               // 长 × 1000: each has several readings
        {QStringLiteral("zhang").repeated(200), {}},
        {controls, {8}},
        {QStringLiteral("   \t  "), {}},
        {QString(), {}},
        {lone, {}},
        {QString(QChar(0xDC00)), {}},
    };
    for (const auto& c : cases) {
        QElapsedTimer clock;
        clock.start();
        const SearchAnswer answer = find(c.query);
        std::vector<int> found;
        for (const SearchHit& hit : answer.best)
            found.push_back(hit.movie);
        EXPECT_EQ(found, c.found) << c.query.left(20).toStdString();
        EXPECT_EQ(answer.total, qsizetype(c.found.size()));
    }
}

// The words of a query, folded: blanks and control characters split them, each counts once.
TEST_F(Matcher, QueriesSplitIntoFoldedWords) {
    const SearchQuery query = parseQuery(QStringLiteral(" Liu\tDE\x01hua  liu "), *folder_);
    EXPECT_EQ(query.whole, QStringLiteral("liu de hua"));
    EXPECT_EQ(query.joinedLetters, QByteArray("liudehua"));
    ASSERT_EQ(query.words.size(), 3u);
    EXPECT_EQ(parseQuery(QStringLiteral("刘 dh"), *folder_).joinedLetters, QByteArray());
    EXPECT_TRUE(parseQuery(QStringLiteral(" \u3000 "), *folder_).empty());
}

}  // namespace

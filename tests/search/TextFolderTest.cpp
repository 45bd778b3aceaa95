// Folding titles and queries alike, and the readings the pinyin comes from.
#include <gtest/gtest.h>

#include "search/PinyinReadings.h"
#include "search/TextFolder.h"

using namespace reelvista::search;

namespace {

TEST(TextFolder, FoldsWidthCaseAccentsAndScript) {
    TextFolder folder;
    // ASSERT stops the test here: without the OpenCC table the Traditional rows below, such as
    // 劉德華, could not become Simplified, and the install hint says more than a list of mismatches.
    ASSERT_TRUE(folder.foldsTraditionalChinese())
        << "OpenCC's t2s.json is missing: install libopencc1.1 and libopencc-data";
    const struct {
        const char* text;
        const char* folded;
    } cases[] = {
        {"ＡＢＣ", "abc"},
        {"Ｈｅｌｌｏ　Ｗｏｒｌｄ", "hello world"},
        {"Café Crème", "cafe creme"},
        {"Ångström", "angstrom"},
        {"Straße", "strasse"},
        {"劉德華", "刘德华"},
        {"張學友 吻別", "张学友 吻别"},
        {"刘德华", "刘德华"},
        {"乾隆皇帝", "乾隆皇帝"},  // a phrase OpenCC keeps
        {"頭髮", "头发"},
        {"한국어", "한국어"},  // Hangul stays composed
        {"plain ascii 123", "plain ascii 123"},
    };
    // Whole strings are compared, so the rows whose two sides are equal also check that fold
    // leaves such text as it is.
    for (const auto& c : cases)
        EXPECT_EQ(folder.fold(QString::fromUtf8(c.text)), QString::fromUtf8(c.folded)) << c.text;
    // A lone surrogate becomes the replacement character instead of breaking the text.
    EXPECT_EQ(folder.fold(QString(QChar(0xD800)) + QStringLiteral("é")),
              QString(QChar(0xFFFD)) + QStringLiteral("e"));
}

TEST(PinyinReadings, EveryReadingOfPolyphonicCharacters) {
    const PinyinReadings& readings = PinyinReadings::instance();
    const struct {
        char32_t character;
        QStringList contains;
    } cases[] = {
        {U'长', {"chang", "zhang"}},
        {U'乐', {"le", "yue"}},
        {U'行', {"xing", "hang"}},
        {U'重', {"zhong", "chong"}},
        {U'绿', {"lv", "lu"}},
        {U'月', {"yue"}},
        {U'𠀀', {"he"}},  // outside the basic plane
    };
    // The check runs one way: a listed reading that is missing fails, while further readings in
    // found are accepted.
    for (const auto& c : cases) {
        const QStringList found = readings.readingsOf(c.character);
        for (const QString& reading : c.contains)
            EXPECT_TRUE(found.contains(reading))
                << reading.toStdString() << " not in " << found.join(' ').toStdString();
        // This covers the readings that the table above does not list as well, since callers
        // compare against lower-case text.
        for (const QString& reading : found)
            EXPECT_EQ(reading, reading.toLower());
    }
    // A character without pinyin gives an empty list, not an error.
    EXPECT_TRUE(readings.readingsOf(U'a').isEmpty());
    // Index 0 would count as an entry too; only a negative result fails.
    EXPECT_GT(readings.entryOf(U'长'), -1);
}

}  // namespace

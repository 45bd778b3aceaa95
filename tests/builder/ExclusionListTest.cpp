/*
 * Checks how file extensions are matched against the exclusion list and how that list is kept in
 * the settings file. Matching is tried on lists built in memory, then the bar-ended text form is
 * encoded and decoded, and last the round trip runs through a real file in a temporary folder. The
 * text form is where the parts meet: storing writes the encoded value as FileExt in the Filter
 * section, and loading gives its entries back in upper case.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "builder/BuilderSettings.h"
#include "builder/ExclusionList.h"

namespace reelvista::builder {
namespace {

struct FilterCase {
    const char* entry;
    const char* extension;
    bool filtered;
};

void PrintTo(const FilterCase& c, std::ostream* out) {
    *out << c.entry << " ~ " << c.extension;
}

class IsFilteredExtTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(IsFilteredExtTest, ComparesAsciiLettersWithoutRegardToCase) {
    const FilterCase& c = GetParam();
    const ExclusionList list(QStringList{QString::fromUtf8(c.entry)});
    EXPECT_EQ(list.IsFilteredExt(QString::fromUtf8(c.extension)), c.filtered)
        << c.entry << " / " << c.extension;
}

// Entries are compared whole, dot included, so txt does not filter .txt and .txt does not filter
// .txt2. Case folding stops at ASCII: .é and .É are different extensions, while .字幕 equals itself.
INSTANTIATE_TEST_SUITE_P(
    Entries, IsFilteredExtTest,
    ::testing::Values(FilterCase{".txt", ".TXT", true}, FilterCase{".txt", ".txt", true},
                      FilterCase{".TXT", ".tXt", true}, FilterCase{"txt", ".txt", false},
                      FilterCase{".txt", ".txt2", false}, FilterCase{".txt", "", false},
                      FilterCase{".é", ".É", false}, FilterCase{".字幕", ".字幕", true}));

TEST(ExclusionListTest, AnEmptyListFiltersNothing) {
    EXPECT_FALSE(ExclusionList().IsFilteredExt(QStringLiteral(".mkv")));
    EXPECT_FALSE(ExclusionList().IsFilteredExt(QString()));
}

TEST(ExclusionValueTest, EntriesAreStoredTrimmedInUpperCaseEachEndedByABar) {
    EXPECT_EQ(encodeExclusionValue({" .txt ", ".Nfo", ".jpg"}), ".TXT|.NFO|.JPG|");
    EXPECT_EQ(encodeExclusionValue({}), "");
}

struct DecodeCase {
    const char* value;
    QStringList entries;
};

void PrintTo(const DecodeCase& c, std::ostream* out) {
    *out << '"' << c.value << '"';
}

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, ReadsEveryEntryThatABarEnds) {
    EXPECT_EQ(decodeExclusionValue(QString::fromUtf8(GetParam().value)), GetParam().entries)
        << GetParam().value;
}

// In .TXT|.TS| four characters are left after the first entry, so .TS is read; in .TXT|TS| three
// are left and TS is dropped. A tail without a bar is dropped too, as in .TXT|.NFO. Extra bars add
// no empty entries.
INSTANTIATE_TEST_SUITE_P(Values, DecodeTest,
                         ::testing::Values(DecodeCase{".TXT|.NFO|", {".TXT", ".NFO"}},
                                           DecodeCase{"  .TXT|.NFO|  ", {".TXT", ".NFO"}},
                                           // Reading stops at three characters or fewer.
                                           DecodeCase{".TXT|.Z|", {".TXT"}},
                                           DecodeCase{".TXT|.TS|", {".TXT", ".TS"}},
                                           DecodeCase{".TXT|TS|", {".TXT"}}, DecodeCase{".C|", {}},
                                           DecodeCase{".TS|", {".TS"}}, DecodeCase{".TXT", {}},
                                           DecodeCase{"", {}}, DecodeCase{".TXT|.NFO", {".TXT"}},
                                           DecodeCase{"||.TXT||", {".TXT"}}));

class SettingsFileTest : public ::testing::Test {
  protected:
    void write(const QByteArray& content) {
        QFile file(file_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray read() {
        QFile file(file_);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir dir_;
    // Initialised from dir_, so it must stay declared after it.
    QString file_ = builderSettingsFile(dir_.path() + QLatin1Char('/'));
};

TEST_F(SettingsFileTest, WithoutTheFileNothingIsReadAndTheFirstSaveCreatesIt) {
    // No result at all, which differs from the empty list that a readable file without the entry
    // gives in a later test.
    EXPECT_FALSE(loadExclusionList(file_));
    ASSERT_TRUE(storeExclusionList(file_, {".txt"}));
    EXPECT_EQ(read(), "[Filter]\nFileExt=.TXT|\n");
    EXPECT_EQ(loadExclusionList(file_), QStringList{".TXT"});
}

TEST_F(SettingsFileTest, ASettingsPathThatCannotBeReadIsNotReplaced) {
    ASSERT_TRUE(QDir().mkpath(file_ + "/kept"));  // a folder where the file should be
    EXPECT_FALSE(storeExclusionList(file_, {".txt"}));
    EXPECT_TRUE(QFileInfo(file_ + "/kept").isDir());
}

TEST_F(SettingsFileTest, TheListGoesBackAndForthThroughTheFile) {
    write("; builder\n[Other]\nkey = 1\n");
    EXPECT_EQ(loadExclusionList(file_), QStringList());
    ASSERT_TRUE(storeExclusionList(file_, {".txt", ".nfo"}));
    // The comment line and the foreign section stay byte for byte, and the new section goes to the
    // end.
    EXPECT_EQ(read(), "; builder\n[Other]\nkey = 1\n[Filter]\nFileExt=.TXT|.NFO|\n");
    EXPECT_EQ(loadExclusionList(file_), (QStringList{".TXT", ".NFO"}));
}

}  // namespace
}  // namespace reelvista::builder

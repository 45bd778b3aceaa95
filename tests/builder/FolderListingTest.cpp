/*
 * Checks the order in which folder entries are listed, the matching of names against masks, and
 * the three functions that list a real folder. Sorting and masks are tried on plain strings first.
 * The listing functions then run on a small tree with hidden entries, links and markers, where
 * their results must follow that same order and matching.
 */
#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>

#include "builder/FolderListing.h"
#include "tests/builder/FolderTree.h"

namespace reelvista::builder {
namespace {

TEST(FolderListingTest, NamesAreListedInTheOrderNtfsGivesThem) {
    // The underscore is 0x5F, after Z at 0x5A but before a at 0x61, so comparing in upper case is
    // what puts _z behind x. Digits are compared one by one, hence 10 before 9, and the space puts
    // a b before ab.
    QStringList names = {"b", "_z", "C", "a", "10", "9", "x", "X", "Ä", "ä", "武侠", "a b", "ab"};
    std::sort(names.begin(), names.end(), listsBefore);
    // Upper-case code units: digits, then letters, then "_", then what lies beyond ASCII;
    // names that differ only in case keep a fixed order.
    EXPECT_EQ(names, (QStringList{"10", "9", "a", "a b", "ab", "b", "C", "X", "x", "_z", "Ä", "ä",
                                  "武侠"}));
}

struct MaskCase {
    const char* name;
    const char* mask;
    bool matches;
};

void PrintTo(const MaskCase& c, std::ostream* out) {
    *out << c.name << " ~ " << c.mask;
}

class MaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskTest, MatchesWithoutRegardToCase) {
    const MaskCase& c = GetParam();
    EXPECT_EQ(matchesMask(QString::fromUtf8(c.name), QString::fromUtf8(c.mask)), c.matches)
        << c.name << " against " << c.mask;
}

// The star may stand for nothing, as in _.DVD, and must be able to pass an earlier match: in
// _007.dvd.DVD it covers 007.dvd. The question mark takes exactly one character, so a?c does not
// match ac.
INSTANTIATE_TEST_SUITE_P(Masks, MaskTest,
                         ::testing::Values(MaskCase{"_Die Another Day.DVD", "_*.DVD", true},
                                           MaskCase{"_die another day.dvd", "_*.DVD", true},
                                           MaskCase{"_.DVD", "_*.DVD", true},
                                           MaskCase{"_007.dvd.DVD", "_*.DVD", true},
                                           MaskCase{"Die Another Day.DVD", "_*.DVD", false},
                                           MaskCase{"_Die Another Day.DVD.txt", "_*.DVD", false},
                                           MaskCase{"_Die.DV", "_*.DVD", false},
                                           MaskCase{"_黄飞鸿.DVD", "_*.DVD", true},
                                           MaskCase{"abc", "a?c", true},
                                           MaskCase{"ac", "a?c", false}, MaskCase{"", "*", true}));

class FolderOperationsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A link target is resolved from the link's own folder, so Comedy leads to m/Drama. The
        // broken link gone appears in neither the folder list nor the file list.
        tree_.make({"m/Drama/", "m/action/", "m/.hidden/", "m/Comedy -> Drama", "m/gone -> nowhere",
                    "m/b.mkv", "m/A.avi", "m/.secret.mkv", "m/_x.DVD", "m/_y.dvd", "m/z.DVD",
                    "m/file -> b.mkv"});
    }
    test::FolderTree tree_;
};

TEST_F(FolderOperationsTest, GetSubFoldersListsVisibleFoldersAndLinksToFolders) {
    // Results are appended: the entry already in the list must survive.
    QStringList folders = {"kept"};
    EXPECT_TRUE(GetSubFolders(tree_.path("m") + "/", folders));
    const QString m = tree_.path("m") + "/";
    EXPECT_EQ(folders, (QStringList{"kept", m + "action", m + "Comedy", m + "Drama"}));

    QStringList withoutSeparator;
    EXPECT_TRUE(GetSubFolders(tree_.path("m"), withoutSeparator));
    EXPECT_EQ(withoutSeparator, folders.mid(1));
}

TEST_F(FolderOperationsTest, GetFilesListsEveryOtherEntryWhoseNameDoesNotBeginWithADot) {
    QStringList files;
    EXPECT_TRUE(GetFiles(tree_.path("m") + "/", files));
    EXPECT_EQ(files, (QStringList{"A.avi", "b.mkv", "file", "z.DVD", "_x.DVD", "_y.dvd"}));
}

TEST_F(FolderOperationsTest, GetFilesByMaskSelectsTheMarkers) {
    QStringList markers;
    GetFilesByMask(tree_.path("m") + "/_*.DVD", markers);
    EXPECT_EQ(markers, (QStringList{"_x.DVD", "_y.dvd"}));
}

TEST_F(FolderOperationsTest, AnEmptyPathIsRefused) {
    QStringList list;
    EXPECT_FALSE(GetSubFolders(QString(), list));
    EXPECT_FALSE(GetFiles(QString(), list));
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(FolderOperationsTest, AFolderThatCannotBeListedHasNoEntries) {
    QStringList list;
    // A folder that cannot be listed still gives true; in these tests false is the answer to an
    // empty path.
    EXPECT_TRUE(GetSubFolders(tree_.path("missing/"), list));
    EXPECT_TRUE(GetFiles(tree_.path("m/b.mkv/"), list));
    GetFilesByMask(tree_.path("missing/_*.DVD"), list);
    EXPECT_TRUE(list.isEmpty());
}

}  // namespace
}  // namespace reelvista::builder

/*
 * Checks how a file name splits into title and extension, how a DVD's marker file gives its title,
 * and which file starts a DVD. Each row of the name table goes through both extensionOf and
 * titleOf, so the two must agree on the same dot. Only the start file test makes real folders,
 * because its answer depends on what is on disk as well as on the names passed in.
 */
#include <gtest/gtest.h>

#include "builder/MovieNames.h"
#include "tests/builder/FolderTree.h"

namespace reelvista::builder {
namespace {

struct NameCase {
    const char* fileName;
    const char* extension;
    const char* title;
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.fileName;
}

class MovieNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(MovieNameTest, TheTitleIsTheNameWithoutItsLastExtension) {
    const NameCase& c = GetParam();
    const QString name = QString::fromUtf8(c.fileName);
    EXPECT_EQ(extensionOf(name), QString::fromUtf8(c.extension)) << c.fileName;
    EXPECT_EQ(titleOf(name), QString::fromUtf8(c.title)) << c.fileName;
}

// In every row title and extension joined give the name back: "movie." splits into "movie" and
// ".", and "README" has an empty extension.
INSTANTIATE_TEST_SUITE_P(Names, MovieNameTest,
                         ::testing::Values(NameCase{"Heat.mkv", ".mkv", "Heat"},
                                           NameCase{"Mr. Bean.1997.avi", ".avi", "Mr. Bean.1997"},
                                           NameCase{"README", "", "README"},
                                           NameCase{"movie.", ".", "movie"},
                                           NameCase{"卧虎藏龙.rmvb", ".rmvb", "卧虎藏龙"}));

TEST(MovieNamesTest, TheMarkerCarriesTheDvdTitle) {
    EXPECT_EQ(titleOfMarker(QStringLiteral("_Die Another Day.DVD")), "Die Another Day");
    EXPECT_EQ(titleOfMarker(QStringLiteral("_.dvd")), "");
    // The order given is kept, "_B" before "_A", and "x.DVD" drops out for want of the leading
    // underscore.
    EXPECT_EQ(markersAmong({"VIDEO_TS.IFO", "_B.dvd", "x.DVD", "_A.DVD"}),
              (QStringList{"_B.dvd", "_A.DVD"}));
}

TEST(MovieNamesTest, TheStartFileIsFoundInAnyCaseAndMustBeAFile) {
    test::FolderTree tree;
    tree.make({"upper/VIDEO_TS.IFO", "lower/video_ts.ifo", "both/video_ts.ifo", "both/VIDEO_TS.IFO",
               "folder/VIDEO_TS.IFO/"});
    const auto startFileIn = [&](const char* folder, const QStringList& names) {
        return dvdStartFileIn(tree.path(folder), names);
    };
    EXPECT_EQ(startFileIn("upper", {"VIDEO_TS.IFO"}), "VIDEO_TS.IFO");
    EXPECT_EQ(startFileIn("lower", {"video_ts.ifo"}), "video_ts.ifo");
    // The upper-case spelling wins although it is listed second.
    EXPECT_EQ(startFileIn("both", {"video_ts.ifo", "VIDEO_TS.IFO"}), "VIDEO_TS.IFO");
    // The name matches here but belongs to a folder, so it does not count.
    EXPECT_EQ(startFileIn("folder", {"VIDEO_TS.IFO"}), std::nullopt);
    EXPECT_EQ(startFileIn("upper", {"VTS_01_0.IFO"}), std::nullopt);
}

}  // namespace
}  // namespace reelvista::builder

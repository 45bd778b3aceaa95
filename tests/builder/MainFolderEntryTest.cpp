#include <gtest/gtest.h>

#include "builder/MainFolderEntry.h"

namespace reelvista::builder {
namespace {

struct EntryCase {
    const char* chosen;
    std::optional<QString> entry;
};

void PrintTo(const EntryCase& c, std::ostream* out) {
    *out << '"' << c.chosen << '"';
}

class MainFolderEntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(MainFolderEntryTest, LosesOneTrailingSeparator) {
    EXPECT_EQ(mainFolderEntry(QString::fromUtf8(GetParam().chosen)), GetParam().entry);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, MainFolderEntryTest,
    ::testing::Values(EntryCase{"/media/u/电影", "/media/u/电影"},
                      // A mounted disk's root is a folder like any other.
                      EntryCase{"/media/u/DISK/", "/media/u/DISK"},
                      EntryCase{"/media/u/DISK//", "/media/u/DISK/"},
                      EntryCase{" /media/u/M ", " /media/u/M "},
                      // The file system's root holds the system's folders, not genres.
                      EntryCase{"/", std::nullopt}, EntryCase{"", std::nullopt},
                      EntryCase{"  ", std::nullopt}));

}  // namespace
}  // namespace reelvista::builder

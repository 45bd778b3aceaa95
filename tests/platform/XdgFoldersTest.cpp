/*
 * Checks the user's config and data folders against the XDG base directory rules. Each row sets or
 * unsets HOME and the two XDG variables through ScopedEnvironment, then compares both results as
 * exact strings.
 */
#include <gtest/gtest.h>

#include "platform/XdgFolders.h"
#include "tests/platform/ScopedEnvironment.h"

namespace reelvista::platform {
namespace {

struct FolderCase {
    const char* name;
    // No value unsets the variable, which is a different case from an empty one.
    std::optional<QByteArray> home;
    std::optional<QByteArray> configHome;
    std::optional<QByteArray> dataHome;
    QString config;
    QString data;
};

void PrintTo(const FolderCase& c, std::ostream* out) {
    *out << c.name;
}

class XdgFoldersTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(XdgFoldersTest, FollowsTheBaseDirectoryRules) {
    const FolderCase& c = GetParam();
    test::ScopedEnvironment environment;
    environment.set("HOME", c.home);
    environment.set("XDG_CONFIG_HOME", c.configHome);
    environment.set("XDG_DATA_HOME", c.dataHome);
    EXPECT_EQ(userConfigFolder(), c.config);
    EXPECT_EQ(userDataFolder(), c.data);
}

// An absolute XDG value wins and loses its trailing slash, so "/tmp/c/" gives "/tmp/c". Unset,
// empty and relative values fall back to the folder below HOME. Without HOME the fallback is
// empty, but an absolute XDG value still counts.
INSTANTIATE_TEST_SUITE_P(
    Environments, XdgFoldersTest,
    ::testing::Values(
        FolderCase{"Unset", "/home/u", std::nullopt, std::nullopt, "/home/u/.config",
                   "/home/u/.local/share"},
        FolderCase{"Set", "/home/u", "/tmp/c/", "/tmp/d", "/tmp/c", "/tmp/d"},
        FolderCase{"Empty", "/home/u", "", "", "/home/u/.config", "/home/u/.local/share"},
        // The rules say to ignore a relative path.
        FolderCase{"Relative", "/home/u", "c", "d", "/home/u/.config", "/home/u/.local/share"},
        FolderCase{"NoHome", std::nullopt, std::nullopt, std::nullopt, "", ""},
        FolderCase{"NoHomeButSet", std::nullopt, "/tmp/c", "/tmp/d", "/tmp/c", "/tmp/d"}));

}  // namespace
}  // namespace reelvista::platform

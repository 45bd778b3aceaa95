/*
 * Checks where the program reads and writes its files, from the decision down to the folders on
 * disk. decideProgramPaths gets made-up facts from a table and is compared field by field. The
 * gathering of real facts runs under changed HOME and XDG variables, which ScopedEnvironment puts
 * back when a test ends. The search for installed data and the making of the user's folders work
 * inside a QTemporaryDir. Paths are compared as exact strings, so a missing or doubled trailing
 * slash is a failure.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/ProgramPaths.h"
#include "tests/platform/ScopedEnvironment.h"

namespace reelvista::platform {
namespace {

// One row of the decision table. Both structs are filled by position, so a reordered field in
// PathFacts or ProgramPaths would silently shift the values in the rows below. The name also
// becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct PathCase {
    const char* name;
    PathFacts facts;
    ProgramPaths expected;
};

// GoogleTest finds this by argument lookup and prints the row's name on a failure instead of the
// raw bytes of the struct.
void PrintTo(const PathCase& c, std::ostream* out) {
    *out << c.name;
}

const QString kBuild = QStringLiteral("/home/ann/reelvista/build/bin/");
const QString kUsrBin = QStringLiteral("/usr/bin/");
const QString kUsrShare = QStringLiteral("/usr/share/reelvista/");
// The user's base folders have no trailing slash here, while the folders expected from them do:
// the decision adds "/reelvista/".
const QString kAnnData = QStringLiteral("/home/ann/.local/share");
const QString kAnnConfig = QStringLiteral("/home/ann/.config");

class ProgramPathsTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(ProgramPathsTest, EachFileHasOneFolder) {
    const PathCase& c = GetParam();
    const ProgramPaths paths = decideProgramPaths(c.facts);
    EXPECT_EQ(paths.programFolder, c.expected.programFolder);
    EXPECT_EQ(paths.libraryFolder, c.expected.libraryFolder);
    EXPECT_EQ(paths.settingsFolder, c.expected.settingsFolder);
    EXPECT_EQ(paths.dataFolder, c.expected.dataFolder);
    EXPECT_EQ(paths.perUser, c.expected.perUser);
    EXPECT_EQ(paths.installed, c.expected.installed);
}

// Two facts decide the layout. With an installed data folder, or with a program folder that cannot
// be written, the files that change go to the user's folders; otherwise everything stays beside
// the program. Data is read from the installed folder when there is one, else from beside the
// program. Slashes are evened out: "/media/stick/Reelvista" gains one, and "/x/conf/" becomes
// "/x/conf/reelvista/" without a double slash. Missing user folders give empty paths, not a path
// such as "/reelvista/".
INSTANTIATE_TEST_SUITE_P(
    Layouts, ProgramPathsTest,
    ::testing::Values(
        PathCase{"WritableBuildFolderKeepsEverythingBesideTheProgram",
                 {kBuild, true, {}, kAnnData, kAnnConfig},
                 {kBuild, kBuild, kBuild, kBuild, false, false}},
        PathCase{"WritablePortableCopyWithoutUserFoldersStillKeepsItsFiles",
                 {"/media/stick/Reelvista", true, {}, {}, {}},
                 {"/media/stick/Reelvista/", "/media/stick/Reelvista/", "/media/stick/Reelvista/",
                  "/media/stick/Reelvista/", false, false}},
        PathCase{"ReadOnlyCopyWritesToTheUsersFoldersAndReadsBesideTheProgram",
                 {"/media/cdrom/", false, {}, kAnnData, kAnnConfig},
                 {"/media/cdrom/", "/home/ann/.local/share/reelvista/",
                  "/home/ann/.config/reelvista/", "/media/cdrom/", true, false}},
        PathCase{"InstalledProgramReadsItsDataFromShare",
                 {kUsrBin, false, kUsrShare, kAnnData, kAnnConfig},
                 {kUsrBin, "/home/ann/.local/share/reelvista/", "/home/ann/.config/reelvista/",
                  kUsrShare, true, true}},
        // root can write /usr/bin, and still gets its own folders.
        PathCase{"InstalledProgramInAWritablePrefixStillUsesTheUsersFolders",
                 {"/tmp/prefix/bin/", true, "/tmp/prefix/share/reelvista", "/x/data", "/x/conf/"},
                 {"/tmp/prefix/bin/", "/x/data/reelvista/", "/x/conf/reelvista/",
                  "/tmp/prefix/share/reelvista/", true, true}},
        PathCase{"ASecondUserGetsHisOwnFolders",
                 {kUsrBin, false, kUsrShare, "/home/bob/.local/share", "/home/bob/.config"},
                 {kUsrBin, "/home/bob/.local/share/reelvista/", "/home/bob/.config/reelvista/",
                  kUsrShare, true, true}},
        PathCase{"WithoutUserFoldersTheWritableFilesHaveNoFolder",
                 {kUsrBin, false, kUsrShare, {}, {}},
                 {kUsrBin, {}, {}, kUsrShare, true, true}}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

struct EnvironmentCase {
    const char* name;
    // No value means the variable is unset. A value is a suffix that the test puts behind the
    // temporary home, so "/d" stands for a folder d inside it.
    std::optional<QByteArray> dataHome;
    std::optional<QByteArray> configHome;
    QString data;    // below the temporary home
    QString config;  // below the temporary home
};

void PrintTo(const EnvironmentCase& c, std::ostream* out) {
    *out << c.name;
}

class PathFactsTest : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(PathFactsTest, TheUsersFoldersComeFromTheEnvironment) {
    const EnvironmentCase& c = GetParam();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    test::ScopedEnvironment environment;
    environment.set("HOME", home.path().toUtf8());
    // The suffix is joined to the home because the XDG rules accept absolute paths only. In the
    // "Set" row the result is the temporary home plus "/d"; in the "Unset" row the variable is
    // removed, so that one inherited from the developer's session cannot decide the result.
    environment.set(
        "XDG_DATA_HOME",
        c.dataHome ? std::optional<QByteArray>(home.path().toUtf8() + *c.dataHome) : std::nullopt);
    environment.set("XDG_CONFIG_HOME",
                    c.configHome ? std::optional<QByteArray>(home.path().toUtf8() + *c.configHome)
                                 : std::nullopt);
    // The facts must be read after the three variables are set, and while the environment object
    // is still alive.
    const PathFacts facts = currentPathFacts();
    EXPECT_EQ(facts.userDataHome, home.path() + c.data);
    EXPECT_EQ(facts.userConfigHome, home.path() + c.config);
    // The test program runs from its build folder.
    EXPECT_TRUE(facts.programFolderWritable);
    EXPECT_TRUE(facts.installedDataFolder.isEmpty());
    // A writable program folder without installed data is the layout that keeps files beside the
    // program, even though both user folders are known here.
    EXPECT_FALSE(decideProgramPaths(facts).perUser);
}

INSTANTIATE_TEST_SUITE_P(Environments, PathFactsTest,
                         ::testing::Values(EnvironmentCase{"Set", "/d", "/c", "/d", "/c"},
                                           EnvironmentCase{"Unset", std::nullopt, std::nullopt,
                                                           "/.local/share", "/.config"}),
                         [](const ::testing::TestParamInfo<EnvironmentCase>& info) {
                             return std::string(info.param.name);
                         });

// An unset HOME must not leave the user without folders. The account's home is not known to the
// test, so it checks the endings of the paths and not their beginnings.
TEST(PathFactsHomeTest, WithoutHomeTheAccountsHomeStandsIn) {
    test::ScopedEnvironment environment;
    environment.set("HOME", std::nullopt);
    environment.set("XDG_DATA_HOME", std::nullopt);
    environment.set("XDG_CONFIG_HOME", std::nullopt);
    const PathFacts facts = currentPathFacts();
    EXPECT_FALSE(facts.userDataHome.isEmpty());
    EXPECT_TRUE(facts.userDataHome.endsWith("/.local/share")) << facts.userDataHome.toStdString();
    EXPECT_TRUE(facts.userConfigHome.endsWith("/.config"));
    EXPECT_FALSE(QDir(facts.userDataHome).isRoot());
}

struct LayoutCase {
    const char* name;
    const char* executableFolder;
    const char* dataFolder;  // made below the temporary prefix, unless empty
    // Whether the data folder should be found. Its expected path is the same in each positive
    // case, so a flag is enough.
    bool installed;
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.name;
}

class InstalledLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(InstalledLayoutTest, IsTheShareFolderBesideBin) {
    const LayoutCase& c = GetParam();
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    ASSERT_TRUE(QDir().mkpath(prefix.filePath(c.executableFolder)));
    // Looks at the first character, so an empty string skips this step and leaves the prefix
    // without a share folder.
    if (*c.dataFolder) {
        ASSERT_TRUE(QDir().mkpath(prefix.filePath(c.dataFolder)));
    }
    // The slash is added because program folders are passed around with one at the end; the folder
    // found is expected to end in one too.
    const QString found = installedDataFolderOf(prefix.filePath(c.executableFolder) + "/");
    EXPECT_EQ(found, c.installed ? prefix.filePath("share/reelvista") + "/" : QString());
}

// Both conditions must hold: the program lies in a folder named bin, and share/reelvista stands
// next to it. The last three rows each break one of them, so a share folder of another program, or
// a tools folder beside the right share folder, does not count as installed.
INSTANTIATE_TEST_SUITE_P(
    Layouts, InstalledLayoutTest,
    ::testing::Values(LayoutCase{"Installed", "bin", "share/reelvista", true},
                      LayoutCase{"BuildFolderWithoutShare", "bin", "", false},
                      LayoutCase{"ShareOfAnotherProgram", "bin", "share/other", false},
                      LayoutCase{"NotInBin", "tools", "share/reelvista", false}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

class PrepareUserFoldersTest : public ::testing::Test {
  protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works with paths below
    // a folder that was not made.
    void SetUp() override { ASSERT_TRUE(root_.isValid()); }

    QString path(const QString& relative) const { return root_.filePath(relative); }

    // A read-only program folder with installed data forces the per-user layout. The writable
    // folders then become data/reelvista and config/reelvista below the temporary root, so nothing
    // is written to the real home.
    ProgramPaths perUser() const {
        return decideProgramPaths(
            {"/usr/bin/", false, "/usr/share/reelvista/", path("data"), path("config")});
    }

    QTemporaryDir root_;
};

// Neither data nor config exists at first, so the parent folders have to be made as well. An empty
// string means success, and the second call shows that folders already present are no error.
TEST_F(PrepareUserFoldersTest, MakesBothFoldersOnFirstUse) {
    EXPECT_EQ(prepareUserFolders(perUser()), QString());
    EXPECT_TRUE(QFileInfo(path("data/reelvista")).isDir());
    EXPECT_TRUE(QFileInfo(path("config/reelvista")).isDir());
    // A second start finds them.
    EXPECT_EQ(prepareUserFolders(perUser()), QString());
}

TEST_F(PrepareUserFoldersTest, KeepsWhatTheFoldersHold) {
    ASSERT_TRUE(QDir().mkpath(path("data/reelvista")));
    QFile library(path("data/reelvista/MovieDataBaseEN.db"));
    ASSERT_TRUE(library.open(QIODevice::WriteOnly));
    library.write("an older library");
    // Closing writes the buffered text to disk before the folders are prepared, and lets the same
    // QFile be opened again for reading.
    library.close();
    EXPECT_EQ(prepareUserFolders(perUser()), QString());
    ASSERT_TRUE(library.open(QIODevice::ReadOnly));
    EXPECT_EQ(library.readAll(), "an older library");
}

// With a plain file named data, the folder data/reelvista cannot be made. The message must name
// the folder that was wanted, and the file in the way must survive.
TEST_F(PrepareUserFoldersTest, AFileWhereTheFolderShouldBeIsNamedInTheMessage) {
    QFile blocker(path("data"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString problem = prepareUserFolders(perUser());
    EXPECT_TRUE(problem.contains(path("data/reelvista"))) << problem.toStdString();
    EXPECT_TRUE(problem.contains(QStringLiteral("无法保存"))) << problem.toStdString();
    EXPECT_TRUE(QFileInfo(path("data")).isFile());
}

// Here the parent folder exists and the file sits at the last step of the path. The data folder
// can be made normally, so the problem comes from the config side alone.
TEST_F(PrepareUserFoldersTest, AFileInPlaceOfTheOwnFolderIsNamed) {
    ASSERT_TRUE(QDir().mkpath(path("config")));
    QFile blocker(path("config/reelvista"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString problem = prepareUserFolders(perUser());
    EXPECT_TRUE(problem.contains(path("config/reelvista/"))) << problem.toStdString();
    EXPECT_TRUE(QFileInfo(path("config/reelvista")).isFile());
}

// Empty writable folders are an error with its own message, since there is no path to name.
TEST_F(PrepareUserFoldersTest, WithoutAHomeTheUserIsTold) {
    const ProgramPaths paths =
        decideProgramPaths({"/usr/bin/", false, "/usr/share/reelvista/", {}, {}});
    EXPECT_TRUE(prepareUserFolders(paths).contains(QStringLiteral("找不到用户的主文件夹")));
}

TEST_F(PrepareUserFoldersTest, FilesBesideTheProgramNeedNoFolders) {
    // The program folder is writable and nothing is installed, so the layout is not per user. The
    // user folders d and c are known, yet must not be created.
    const ProgramPaths paths = decideProgramPaths({path("bin"), true, {}, path("d"), path("c")});
    EXPECT_EQ(prepareUserFolders(paths), QString());
    EXPECT_FALSE(QFileInfo::exists(path("d")));
    EXPECT_FALSE(QFileInfo::exists(path("c")));
}

}  // namespace
}  // namespace reelvista::platform

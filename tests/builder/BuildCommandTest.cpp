/*
 * Runs the library-building command as a user would, as a process with arguments, and judges it by
 * its exit code, its output and the library it leaves behind. Most tests share a small folder
 * tree, build from it and then open the database in this process to read the stored paths in
 * order. The rest cover wrong arguments and the empty library that lies beside the program.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSqlQuery>

#include "builder/BuildCommand.h"
#include "builder/BuilderSettings.h"
#include "library/LibraryConnection.h"
#include "library/LibraryFiles.h"
#include "platform/ProgramFolder.h"
#include "tests/builder/BuildCommandRun.h"
#include "tests/builder/FolderTree.h"

namespace reelvista::builder {
namespace {

// Opens the library afresh, after the command has ended, and returns the paths by Serial, so a
// test checks the order of the movies as well as their number.
QStringList moviePaths(const QString& databaseFile) {
    library::LibraryConnection connection;
    connection.setDatabaseFile(databaseFile);
    connection.open();
    QSqlQuery query(connection.database());
    EXPECT_TRUE(query.exec(QStringLiteral("SELECT FilePath FROM Movie ORDER BY Serial")));
    QStringList paths;
    while (query.next())
        paths << query.value(0).toString();
    return paths;
}

class BuildCommandTest : public ::testing::Test {
  protected:
    // Two genres, of which only Comedy has an artist folder, and a text file that counts as a
    // movie unless its extension is excluded. The database lies in a folder of its own, outside
    // the main folder "m".
    void SetUp() override {
        tree_.make({"m/Drama/d.mkv", "m/Drama/notes.txt", "m/Comedy/Chaplin/c.avi", "lib/"});
    }
    QString database() const { return tree_.path(QStringLiteral("lib/library.db")); }
    test::FolderTree tree_;
};

// Arguments the command must turn down before it builds anything; the name appears in the test's
// own name.
struct UsageCase {
    const char* name;
    QStringList arguments;
};

void PrintTo(const UsageCase& c, std::ostream* out) {
    *out << c.name;
}

class UsageErrorTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrorTest, ExitsWithStatusTwoAndTheUsage) {
    const CommandRun run = runCommand(GetParam().arguments);
    EXPECT_EQ(run.exitCode, kUsageError);
    // The usage goes to the error output and is recognised by the program's name.
    EXPECT_TRUE(run.err.contains(QLatin1String("reelvista-build"))) << run.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Arguments, UsageErrorTest,
                         ::testing::Values(UsageCase{"NoArguments", {}},
                                           UsageCase{"NoMainFolder", {"--database", "/tmp/x.db"}},
                                           UsageCase{"DatabaseWithoutFile", {"--database"}},
                                           UsageCase{"ExcludeWithoutExtension", {"--exclude"}},
                                           UsageCase{"EmptyExtension", {"--exclude=", "/tmp"}},
                                           UsageCase{"UnknownOption", {"--fast", "/tmp"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BuildCommandTest, BuildsTheLibraryAndReportsEachGenreFolder) {
    // The exclusion is written .TXT while the file ends in .txt, so the test also needs the
    // comparison to ignore case.
    const CommandRun run =
        runCommand({"--database", database(), "--exclude", ".TXT", tree_.path("m")});
    ASSERT_EQ(run.exitCode, kBuildSucceeded) << run.err.toStdString();
    const QStringList progress = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line for each genre folder, in order of name: Comedy comes first although Drama was made
    // first.
    EXPECT_EQ(progress, (QStringList{"类型 1/2: " + tree_.path("m/Comedy"),
                                     "类型 2/2: " + tree_.path("m/Drama")}));
    // Only the start is compared, since the time taken at the end differs from run to run. The one
    // artist is Chaplin.
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("完成: 类型 2，艺术家 1，电影 2，用时 ")))
        << run.out.toStdString();
    EXPECT_EQ(moviePaths(database()),
              (QStringList{tree_.path("m/Comedy/Chaplin/c.avi"), tree_.path("m/Drama/d.mkv")}));
}

TEST_F(BuildCommandTest, RelativeMainFoldersAreStoredAsFullPaths) {
    // The tree is the command's working folder, so "m/" can only be found from there. Nothing is
    // excluded, which is why notes.txt is among the stored paths.
    const CommandRun run =
        runCommand({"--database=" + database(), "m/"}, REELVISTA_BUILD_COMMAND, tree_.path());
    ASSERT_EQ(run.exitCode, kBuildSucceeded) << run.err.toStdString();
    EXPECT_EQ(moviePaths(database()),
              (QStringList{tree_.path("m/Comedy/Chaplin/c.avi"), tree_.path("m/Drama/d.mkv"),
                           tree_.path("m/Drama/notes.txt")}));
}

TEST_F(BuildCommandTest, AMissingMainFolderFailsBeforeTheLibraryIsTouched) {
    // The first folder exists and only the second is missing. No database file may appear, so both
    // must be checked before the library is opened.
    const CommandRun run = runCommand({"--database", database(), tree_.path("m"), tree_.path("x")});
    EXPECT_EQ(run.exitCode, kBuildFailed);
    EXPECT_TRUE(run.err.contains(tree_.path("x"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(database()));
}

TEST_F(BuildCommandTest, ADatabaseFailureExitsWithItsText) {
    // The folder "nowhere" does not exist, and SQLite creates a missing file but not its folder.
    const CommandRun run =
        runCommand({"--database", tree_.path("nowhere/library.db"), tree_.path("m")});
    EXPECT_EQ(run.exitCode, kBuildFailed);
    EXPECT_TRUE(run.err.contains(QStringLiteral("错误: "))) << run.err.toStdString();
    // The prefix alone is not enough; some text has to follow it.
    EXPECT_GT(run.err.section(QStringLiteral("错误: "), 1).trimmed().size(), 0);
}

// A copy of the program in a folder of its own is a fresh install: no library beside it.
TEST_F(BuildCommandTest, AFreshInstallCreatesItsLibraryAndReadsTheStoredExclusions) {
    const QString program = tree_.path("install/reelvista-build");
    ASSERT_TRUE(QDir().mkpath(tree_.path("install")));
    ASSERT_TRUE(QFile::copy(REELVISTA_BUILD_COMMAND, program));
    {
        // The block closes the file, so the settings are written out before the program starts.
        QFile settings(builderSettingsFile(tree_.path("install/")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[Filter]\nFileExt=.TXT|.AVI|\n");
    }
    // Without --database the program has to use the library beside itself, in the install folder.
    const CommandRun run = runCommand({tree_.path("m")}, program);
    ASSERT_EQ(run.exitCode, kBuildSucceeded) << run.err.toStdString();
    const QString library = tree_.path("install/") + library::DBFileName;
    // The stored list takes out notes.txt and c.avi, which leaves d.mkv alone.
    EXPECT_EQ(moviePaths(library), QStringList{tree_.path("m/Drama/d.mkv")});

    // Exclusions on the command line take the place of the stored ones.
    const CommandRun again = runCommand({"--exclude", ".mkv", tree_.path("m")}, program);
    ASSERT_EQ(again.exitCode, kBuildSucceeded) << again.err.toStdString();
    // Only .mkv is left out now. Had the stored list still applied as well, no movie would remain;
    // d.mkv is gone because the second build replaces the first one's library.
    EXPECT_EQ(moviePaths(library),
              (QStringList{tree_.path("m/Comedy/Chaplin/c.avi"), tree_.path("m/Drama/notes.txt")}));
}

TEST(ShippedLibraryTest, AnEmptyLibraryLiesBesideTheProgram) {
    const QString shipped = platform::programFolder() + library::DBFileName;
    ASSERT_TRUE(QFile::exists(shipped)) << shipped.toStdString();
    QTemporaryDir dir;
    // The checks work on a copy, so opening the library cannot change the one that lies beside the
    // program.
    const QString copy = dir.filePath(library::DBFileName);
    ASSERT_TRUE(QFile::copy(shipped, copy));
    library::LibraryConnection connection;
    connection.setDatabaseFile(copy);
    connection.open();
    QSqlQuery query(connection.database());
    // Each query also fails if its table is missing, so the library must have its tables and no
    // rows in them.
    for (const char* table : {"Genre", "Artist", "Movie"}) {
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table))) << table;
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toInt(), 0) << table;
    }
}

}  // namespace
}  // namespace reelvista::builder

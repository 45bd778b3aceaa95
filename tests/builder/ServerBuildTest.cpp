// Builds into a library on a PostgreSQL server of the test's own: the headless build and its
// report, the server named in "Reelvista.ini", a refused login, and a server that is lost or
// runs out of disk in the middle of a build, which leaves the old library as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include "builder/BuildCommand.h"
#include "builder/LibraryBuild.h"
#include "library/LibraryConnection.h"
#include "library/LibraryError.h"
#include "library/LibraryWriter.h"
#include "tests/builder/BuildCommandRun.h"
#include "tests/builder/BuildFixture.h"
#include "tests/builder/FolderTree.h"
#include "tests/builder/RoomProcesses.h"
#include "tests/support/ScratchMount.h"
#include "tests/support/ServerLibrary.h"

namespace reelvista::builder {
namespace {

// Each test gets a library location and a folder tree of its own, but the server behind them is
// shared by all. A test that stops the server has to start it again before it goes on.
class ServerBuildTest : public ::testing::Test {
  protected:
    void SetUp() override {
        location_ = test::freshServerLibrary();
        // "m" holds two films and a text file, which counts as a movie too unless a build excludes
        // it. "old" gives a library of one row, easy to tell from what a build of "m" would leave.
        tree_.make(
            {"m/Drama/d.mkv", "m/Drama/notes.txt", "m/Comedy/Chaplin/c.avi", "old/Old/o.mkv"});
    }

    QString database() const { return location_.serverAddress.database; }
    // Rows arrive as text with their columns joined by '|'. Only the first column is made relative
    // to the tree, so expected values need not know the temporary folder:
    // "<tree>/m/Drama/d.mkv|d|2" becomes "m/Drama/d.mkv|d|2". A row of a single column gets no bar
    // added.
    QStringList rows(const QString& query) {
        QStringList result;
        for (const QString& row : test::sharedServer().rows(database(), query))
            result << tree_.relative(row.section(QLatin1Char('|'), 0, 0)) +
                          (row.contains(QLatin1Char('|'))
                               ? QLatin1Char('|') + row.section(QLatin1Char('|'), 1)
                               : QString());
        return result;
    }
    QStringList movies() {
        return rows(QStringLiteral("SELECT FilePath, SongName, Serial FROM Movie ORDER BY Serial"));
    }

    // Builds inside the test's own process, with a new connection each time. The caller keeps the
    // observer, so it can set a hook before the build and read what was reported after it.
    BuildResult build(const QString& mainFolder, test::RecordingObserver& observer) {
        library::LibraryConnection connection;
        connection.setLocation(location_);
        BuildSettings settings;
        settings.mainFolders = {tree_.path(mainFolder)};
        return LibraryBuild(connection, observer).run(settings);
    }

    library::LibraryLocation location_;
    test::FolderTree tree_;
};

TEST_F(ServerBuildTest, TheCommandBuildsIntoTheServerAndReportsAsForAFile) {
    // The extension is given in upper case while the file is "notes.txt"; the two movies counted
    // below show that case does not matter.
    const CommandRun run = runCommand(
        {"--database", location_.serverAddress.text(), "--exclude", ".TXT", tree_.path("m")});
    ASSERT_EQ(run.exitCode, kBuildSucceeded) << run.err.toStdString();
    // Progress goes to the error stream, one line per genre and in order of name, though the tree
    // was made with Drama first.
    EXPECT_EQ(
        run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
        (QStringList{"类型 1/2: " + tree_.path("m/Comedy"), "类型 2/2: " + tree_.path("m/Drama")}));
    // Only the start is compared, since the time taken differs from run to run. The one artist is
    // Chaplin: d.mkv lies directly in its genre's folder and has none.
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("完成: 类型 2，艺术家 1，电影 2，用时 ")))
        << run.out.toStdString();
    EXPECT_EQ(movies(), (QStringList{"m/Comedy/Chaplin/c.avi|c|1", "m/Drama/d.mkv|d|2"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT a.name, g.name FROM Artist a JOIN Genre g ON g.YYID = "
                                  "a.YYID")),
              QStringList{"Chaplin|Comedy"});

    // Built again, the library is replaced, not added to.
    ASSERT_EQ(
        runCommand({"--database", location_.serverAddress.text(), tree_.path("old")}).exitCode,
        kBuildSucceeded);
    EXPECT_EQ(movies(), QStringList{"old/Old/o.mkv|o|1"});
    // No table whose name begins with "build" may remain once the new library is in place.
    EXPECT_EQ(rows(QStringLiteral("SELECT tablename FROM pg_tables WHERE tablename LIKE 'build%'")),
              QStringList{});
}

// The same folders built into a file and into a server give the same rows, identities included:
// a genre found in two main folders is one row, an artist found under two genres keeps the first,
// and names that would break a statement or an array are stored as they are. Rows added to the
// server's library afterwards take the next free identities.
TEST_F(ServerBuildTest, TheServerGetsTheRowsAFileGets) {
    // Quotes, braces, commas and backslashes have a meaning in SQL strings or PostgreSQL array
    // literals, and a bare NULL in an array is a null element, so a film titled "NULL" must come
    // back as text.
    tree_.make({"a/Drama/Bond/b1.mkv", "a/Drama/It's/i.mkv", "a/Drama/{x,\"y\"}/NULL.mkv",
                "a/Comedy/Bond/b2.mkv", "a/武侠/loose.mkv", "b/Drama/Bond/b3.mkv",
                "b/New/back\\slash/s.mkv"});
    QTemporaryDir folder;
    const library::LibraryLocation file =
        library::LibraryLocation::file(folder.filePath(QStringLiteral("lib.db")));
    // Reads both kinds of library with the same statements. A null field becomes "-", which keeps
    // it apart from empty text, and ordering by identity lets the two lists be compared row by
    // row.
    const auto rowsOf = [](const library::LibraryLocation& location) {
        library::LibraryConnection connection;
        connection.setLocation(location);
        connection.open();
        QStringList rows;
        QSqlQuery query(connection.database());
        for (const QString& statement :
             {QStringLiteral("SELECT YYID, name FROM Genre ORDER BY YYID"),
              QStringLiteral("SELECT SwanID, name, YYID FROM Artist ORDER BY SwanID"),
              QStringLiteral("SELECT FilePath, SongName, SwanID, YYID, Serial FROM Movie ORDER BY "
                             "Serial")}) {
            EXPECT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
            while (query.next()) {
                QStringList fields;
                for (int i = 0; i < query.record().count(); ++i)
                    fields << (query.isNull(i) ? QStringLiteral("-") : query.value(i).toString());
                rows << fields.join(QLatin1Char('|'));
            }
        }
        return rows;
    };
    // Only the location differs between the two builds; folders and settings are the same.
    for (const library::LibraryLocation& location : {file, location_}) {
        library::LibraryConnection connection;
        connection.setLocation(location);
        test::RecordingObserver observer;
        BuildSettings settings;
        settings.mainFolders = {tree_.path("a"), tree_.path("b")};
        ASSERT_EQ(LibraryBuild(connection, observer).run(settings).outcome,
                  BuildResult::Outcome::Finished);
    }
    const QStringList fromFile = rowsOf(file);
    EXPECT_EQ(rowsOf(location_), fromFile);
    // Only an artist row can contain "|Bond|", as in a movie's path the name stands between
    // slashes. Three Bond folders thus have to give one row.
    EXPECT_EQ(fromFile.filter(QStringLiteral("|Bond|")).size(), 1)
        << fromFile.join('\n').toStdString();
    EXPECT_EQ(fromFile.filter(QStringLiteral("|Drama")).size(), 1)
        << fromFile.join('\n').toStdString();

    library::LibraryConnection connection;
    connection.setLocation(location_);
    connection.open();
    library::LibraryWriter writer(connection);
    // The pattern picks the genre rows: digits, one bar, and no further bar. There are four
    // (Comedy, Drama, 武侠 and New), so the next identity is 5.
    EXPECT_EQ(writer.findOrAddGenre(QStringLiteral("Later")),
              fromFile.filter(QRegularExpression(QStringLiteral("^\\d+\\|[^|]*$"))).size() + 1);
    // Four artists were built as well: Bond, It's, {x,"y"} and back\slash. The fifth therefore
    // gets 5.
    EXPECT_EQ(writer.findOrAddArtist(QStringLiteral("Later"), 1), 5);
}

// A copy of the program in a folder of its own reads "Reelvista.ini" beside it.
TEST_F(ServerBuildTest, TheServerNamedInTheSettingsIsBuiltWithoutAPasswordInThem) {
    const QString program = tree_.path("install/reelvista-build");
    ASSERT_TRUE(QDir().mkpath(tree_.path("install")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(REELVISTA_BUILD_COMMAND), program));
    // Truncating replaces the previous settings, so each run finds exactly one Server line.
    const auto settings = [&](const QString& server) {
        QFile file(tree_.path("install/Reelvista.ini"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(("[Library]\nServer=" + server + "\nPathMap=/srv=>/mnt\n").toUtf8());
    };
    settings(location_.serverAddress.text());
    // No --database is passed, so the server can only come from the settings beside the copy.
    const CommandRun run = runCommand({tree_.path("m")}, program);
    ASSERT_EQ(run.exitCode, kBuildSucceeded) << run.err.toStdString();
    // Three rather than two, because nothing is excluded here and notes.txt is counted.
    EXPECT_EQ(movies().size(), 3);
    // The build must not make a library file beside the program when a server is named.
    EXPECT_FALSE(QFile::exists(tree_.path("install/MovieDataBaseEN.db")));

    // The address has to contain "reelvista@" for this to change anything; without it the first
    // case below would be a good address and the build would succeed.
    QString withPassword = location_.serverAddress.text();
    withPassword.replace(QStringLiteral("reelvista@"), QStringLiteral("reelvista:hunter2@"));
    // One address carries a password, the other names a kind of server that is not supported. Both
    // must be refused before the library is touched: a build of "old" would leave one movie
    // instead of three.
    for (const QString& bad : {withPassword, QStringLiteral("mysql://nas/songs")}) {
        SCOPED_TRACE(bad.toStdString());
        settings(bad);
        const CommandRun refused = runCommand({tree_.path("old")}, program);
        EXPECT_EQ(refused.exitCode, kBuildFailed);
        // The message has to name the setting to look at without repeating the password found in
        // it.
        EXPECT_TRUE(refused.err.contains(QLatin1String("Server="))) << refused.err.toStdString();
        EXPECT_FALSE(refused.err.contains(QLatin1String("hunter2")));
        EXPECT_FALSE(QFile::exists(tree_.path("install/MovieDataBaseEN.db")));
        EXPECT_EQ(movies().size(), 3);
    }
}

TEST_F(ServerBuildTest, ARefusedLoginEndsTheBuildWithItsReasonAndNoPassword) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The PostgreSQL client library also looks for passwords in a password file. Pointing it at a
    // path that does not exist leaves the wrong password below as the one it offers.
    environment.insert(QStringLiteral("PGPASSFILE"), QStringLiteral("/nonexistent"));
    environment.insert(QStringLiteral("PGPASSWORD"), QStringLiteral("wrong-Secret-4711"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(REELVISTA_BUILD_COMMAND),
                  {"--database", location_.serverAddress.text(), tree_.path("m")});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), kBuildFailed);
    EXPECT_TRUE(err.contains(library::kLoginRefusedExplanation)) << err.toStdString();
    EXPECT_FALSE(err.contains(QLatin1String("wrong-Secret-4711")));
    EXPECT_FALSE(QString::fromUtf8(process.readAllStandardOutput()).contains("wrong-Secret-4711"));
}

// Lost from the build's point of view: its session ended by the server, or the whole server
// stopped; either way the old library is there, whole, once the server is back.
TEST_F(ServerBuildTest, AServerLostInTheMiddleOfABuildLeavesTheOldLibrary) {
    test::RecordingObserver observer;
    ASSERT_EQ(build("old", observer).outcome, BuildResult::Outcome::Finished);
    // The session is ended first and the whole server stopped second, both against the same old
    // library, which has to survive twice.
    for (const bool wholeServer : {false, true}) {
        SCOPED_TRACE(wholeServer ? "the server stopped" : "the session ended");
        test::RecordingObserver losing;
        // The hook runs once the build has entered its main folder, so the loss falls after the
        // build has begun and before anything is replaced.
        losing.onMainFolderEntered = [&] {
            // The session to end is found by its application name and by being idle inside an open
            // transaction, which is how the build's session looks to the server while the build is
            // busy with folders. The trailing % also matches a transaction that has already
            // failed.
            const bool done =
                wholeServer
                    ? test::sharedServer().stop(true)
                    : test::sharedServer().exec(
                          database(),
                          QStringLiteral("SELECT pg_terminate_backend(pid) FROM "
                                         "pg_stat_activity WHERE application_name = "
                                         "'Reelvista' AND state LIKE 'idle in transaction%'"));
            EXPECT_TRUE(done) << test::sharedServer().error().toStdString();
        };
        const BuildResult result = build("m", losing);
        // The server must be up again before the checks, because movies() asks it for the rows and
        // later tests use it too.
        if (wholeServer) {
            ASSERT_TRUE(test::sharedServer().start());
        }
        EXPECT_EQ(result.outcome, BuildResult::Outcome::Failed);
        // The text starts with the reason and ends with the assurance that the old library was
        // kept; whatever detail stands between them is left open.
        EXPECT_TRUE(result.errorText.startsWith(library::kServerLostExplanation))
            << result.errorText.toStdString();
        EXPECT_TRUE(result.errorText.endsWith(kOldLibraryKept)) << result.errorText.toStdString();
        EXPECT_EQ(losing.replaced, 0);
        EXPECT_EQ(movies(), QStringList{"old/Old/o.mkv|o|1"});
    }
    // Nothing stands in the way of the next build.
    test::RecordingObserver next;
    // Neither loss may leave a lock or a half-made table behind that would make this build fail.
    EXPECT_EQ(build("m", next).outcome, BuildResult::Outcome::Finished);
    EXPECT_EQ(movies().size(), 3);
}

// The new tables on a disk of the server's that fills up: the server refuses, and the library
// it held stays.
TEST_F(ServerBuildTest, AServerOutOfDiskStopsTheBuildAndKeepsTheOldLibrary) {
    test::RecordingObserver observer;
    ASSERT_EQ(build("old", observer).outcome, BuildResult::Outcome::Finished);
    // A folder the server's user can reach.
    QTemporaryDir reachable;
    // QTemporaryDir gives access to its owner alone. The execute bit for others lets the server's
    // user pass through to the folder inside without being able to list this one.
    ASSERT_TRUE(
        QFile::setPermissions(reachable.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner | QFileDevice::ExeOther));
    const QString folder = reachable.filePath("smalldisk");
    ASSERT_TRUE(QDir().mkpath(folder));
    test::ScratchMount disk(folder, 512 * 1024);
    ASSERT_TRUE(disk.mounted()) << "cannot mount a scratch disk: " << disk.error();
    test::PostgresServer& server = test::sharedServer();
    // Tablespaces belong to the whole server and not to one database, so the database's name is
    // put into this one's to keep it unique.
    const QString space = QStringLiteral("small_") + database();
    ASSERT_TRUE(server.createTablespace(space, folder)) << server.error().toStdString();
    // The setting applies to sessions opened from now on. The build's new tables therefore land on
    // the small disk, while the tables of the old library stay where they are.
    ASSERT_TRUE(server.exec(
        QStringLiteral("postgres"),
        QStringLiteral("ALTER DATABASE %1 SET default_tablespace = %2").arg(database(), space)))
        << server.error().toStdString();
    // 60 genres of 100 films make 6000 rows. Each path has at least 89 characters within the tree,
    // so the paths alone come to 534,000 bytes, more than the 524,288 of the disk.
    QStringList many;
    for (int g = 0; g < 60; ++g)
        for (int m = 0; m < 100; ++m)
            many << QStringLiteral(
                        "big/Genre %1 with a long name/movie %2 with a name long "
                        "enough to fill the disk quickly.mkv")
                        .arg(g)
                        .arg(m);
    tree_.make(many);

    test::RecordingObserver filling;
    const BuildResult result = build("big", filling);
    EXPECT_EQ(result.outcome, BuildResult::Outcome::Failed);
    // A full disk must be reported as such, not as a lost server or a general failure.
    EXPECT_TRUE(result.errorText.startsWith(QStringLiteral("电影数据库服务器的磁盘已满")))
        << result.errorText.toStdString();
    EXPECT_TRUE(result.errorText.endsWith(kOldLibraryKept));
    EXPECT_EQ(movies(), QStringList{"old/Old/o.mkv|o|1"});
    // Sessions opened after this put new tables in the server's usual place again.
    server.exec(QStringLiteral("postgres"),
                QStringLiteral("ALTER DATABASE %1 RESET default_tablespace").arg(database()));
}

}  // namespace
}  // namespace reelvista::builder

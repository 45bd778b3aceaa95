// The library on a PostgreSQL server of the test's own: the tables made on first use with their
// version, databases that must not be touched, the login, a server that is away, and the tree
// read from the server as it is read from a file.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>

#include <thread>

#include "library/LibraryBuildLock.h"
#include "library/LibraryConnection.h"
#include "library/LibraryError.h"
#include "library/LibraryReplacement.h"
#include "library/LibraryTreeReader.h"
#include "library/LibraryWriter.h"
#include "tests/support/ServerLibrary.h"
#include "tests/support/TestSupport.h"

namespace reelvista::library {
namespace {

using test::freshServerLibrary;
using test::sharedServer;

QString databaseOf(const LibraryLocation& location) {
    return location.serverAddress.database;
}

// A row comes back as one string, with its columns joined by a bar, as in "Bond|1".
QStringList serverRows(const LibraryLocation& location, const QString& query) {
    return sharedServer().rows(databaseOf(location), query);
}

// Reports the statement with the server's own error text. The test goes on after a failure, so the
// message shows which step of the setup went wrong first.
bool serverExec(const LibraryLocation& location, const QString& statement) {
    const bool done = sharedServer().exec(databaseOf(location), statement);
    EXPECT_TRUE(done) << statement.toStdString() << ": " << sharedServer().error().toStdString();
    return done;
}

// Sorted by name, so that a test can compare the whole list at once. PostgreSQL folds unquoted
// names to lower case, which is why ReelvistaLibrary shows up as reelvistalibrary.
QStringList tables(const LibraryLocation& location) {
    return serverRows(location,
                      QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                                     "table_schema = 'public' ORDER BY table_name"));
}

// The error that opening the library throws; fails the test when it opens.
LibraryError openingError(const LibraryLocation& location) {
    LibraryConnection connection;
    connection.setLocation(location);
    try {
        connection.open();
    } catch (const LibraryError& error) {
        // An open that throws must not leave a connection that counts as open.
        EXPECT_FALSE(connection.isOpen());
        return error;
    }
    // A function that returns a value cannot use FAIL, which returns nothing. The failure is
    // recorded here and an empty error goes back, so the caller's own checks on reason or text
    // still run.
    ADD_FAILURE() << "the library opened";
    return LibraryError(QString());
}

TEST(ServerLibraryTest, FirstUseMakesTheTablesWithTheirVersion) {
    const LibraryLocation location = freshServerLibrary();
    // The database must have no tables yet, or the test would not show that opening makes them.
    ASSERT_EQ(tables(location), QStringList{});
    {
        LibraryConnection connection;
        connection.setLocation(location);
        connection.open();
        EXPECT_TRUE(connection.isOpen());
    }
    EXPECT_EQ(tables(location), (QStringList{"artist", "genre", "movie", "reelvistalibrary"}));
    EXPECT_EQ(
        serverRows(location,
                   QStringLiteral("SELECT value FROM ReelvistaLibrary WHERE name = 'version'")),
        QStringList{QString::number(kLibrarySchemaVersion)});
    // A second program's first use finds them made.
    serverExec(location, QStringLiteral("INSERT INTO Genre (name) VALUES ('kept')"));
    LibraryConnection again;
    again.setLocation(location);
    // Opening again must neither make the tables anew nor empty them, and the row put in between
    // proves it.
    again.open();
    EXPECT_EQ(serverRows(location, QStringLiteral("SELECT name FROM Genre")), QStringList{"kept"});
}

// Each thread opens a connection of its own, as Qt allows a database connection to be used only in
// the thread that made it. All six may find the database empty at the same moment, so making the
// tables has to be settled among them on the server.
TEST(ServerLibraryTest, ManyProgramsUsingANewLibraryAtOnceMakeItOnce) {
    const LibraryLocation location = freshServerLibrary();
    std::vector<std::thread> rooms;
    std::atomic<int> failures{0};
    for (int i = 0; i < 6; ++i)
        rooms.emplace_back([&] {
            // An exception that left the thread function would end the whole program, so it is
            // caught here and counted.
            try {
                LibraryConnection connection;
                connection.setLocation(location);
                connection.open();
            } catch (const LibraryError&) {
                ++failures;
            }
        });
    for (std::thread& room : rooms)
        room.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(tables(location), (QStringList{"artist", "genre", "movie", "reelvistalibrary"}));
}

// The refusal has to come before the first table is made. The error names the foreign table, so
// the user can tell which database was chosen, and the list of tables afterwards is still that one
// name.
TEST(ServerLibraryTest, ADatabaseOfOtherTablesIsRefusedAndLeftAlone) {
    const LibraryLocation location = freshServerLibrary();
    serverExec(location, QStringLiteral("CREATE TABLE invoices (id integer, total numeric)"));
    const LibraryError error = openingError(location);
    EXPECT_TRUE(error.text().contains(QLatin1String("invoices"))) << error.text().toStdString();
    EXPECT_TRUE(error.text().contains(QStringLiteral("不是电影数据库")))
        << error.text().toStdString();
    EXPECT_EQ(tables(location), QStringList{"invoices"});
}

// A library whose tables were made before they carried a number, or with an older number, is
// brought up to date with its rows; one of a newer program is refused untouched.
TEST(ServerLibraryTest, AnOlderLibraryIsBroughtUpToDateAndANewerOneRefused) {
    const struct {
        const char* name;
        const char* version;  // nullptr: no version table at all
    } cases[] = {{"without a number", nullptr}, {"version 0", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a database of its own, as the first case would otherwise leave tables
        // behind that the second one makes again.
        const LibraryLocation location = freshServerLibrary();
        serverExec(location,
                   QStringLiteral("CREATE TABLE Genre (YYID serial PRIMARY KEY, name text)"));
        serverExec(location, QStringLiteral("CREATE TABLE Artist (SwanID serial PRIMARY KEY, name "
                                            "text, YYID integer)"));
        serverExec(location, QStringLiteral("CREATE TABLE Movie (FilePath text, SongName text, "
                                            "SwanID integer, YYID integer, Serial integer)"));
        // This row shows that the update changes the tables in place: it must still be there after
        // the library has been opened.
        serverExec(location, QStringLiteral("INSERT INTO Genre (name) VALUES ('Drama')"));
        // The first case stops at the three library tables, which is how a library without a
        // number is recognised from a database of other tables.
        if (c.version) {
            serverExec(location, QStringLiteral("CREATE TABLE ReelvistaLibrary (name text PRIMARY "
                                                "KEY, value text)"));
            serverExec(location, QStringLiteral("INSERT INTO ReelvistaLibrary VALUES ('version', "
                                                "'%1')")
                                     .arg(QLatin1String(c.version)));
        }
        LibraryConnection connection;
        connection.setLocation(location);
        connection.open();
        EXPECT_EQ(serverRows(location, QStringLiteral("SELECT value FROM ReelvistaLibrary WHERE "
                                                      "name = 'version'")),
                  QStringList{QString::number(kLibrarySchemaVersion)});
        EXPECT_EQ(serverRows(location, QStringLiteral("SELECT name FROM Genre")),
                  QStringList{"Drama"});
    }

    const LibraryLocation newer = freshServerLibrary();
    {
        // Opened once only to have current tables made. The number is then raised by one, so the
        // library looks as if a newer program had written it.
        LibraryConnection connection;
        connection.setLocation(newer);
        connection.open();
    }
    serverExec(newer, QStringLiteral("UPDATE ReelvistaLibrary SET value = '%1' WHERE name = "
                                     "'version'")
                          .arg(kLibrarySchemaVersion + 1));
    const LibraryError error = openingError(newer);
    EXPECT_TRUE(error.text().contains(QStringLiteral("请更新 Reelvista")))
        << error.text().toStdString();
    // The number must not be set back to this program's own, or the newer program would take its
    // library for an old one.
    EXPECT_EQ(serverRows(newer, QStringLiteral("SELECT value FROM ReelvistaLibrary WHERE name = "
                                               "'version'")),
              QStringList{QString::number(kLibrarySchemaVersion + 1)});
}

// The password comes from the password file or PGPASSWORD; a wrong or missing one is a refused
// login, whose text never holds the password.
TEST(ServerLibraryTest, ARefusedLoginSaysSoWithoutThePassword) {
    const LibraryLocation location = freshServerLibrary();
    // Environment variables belong to the whole process, so the old value is kept and put back at
    // the end for the tests that follow.
    const QByteArray passwordFile = qgetenv("PGPASSFILE");
    // With a path where no file exists the PostgreSQL client finds no password there, and
    // PGPASSWORD alone decides what is sent.
    qputenv("PGPASSFILE", "/nonexistent/pgpass");
    const QString wrong = QStringLiteral("wrong-Secret-4711");
    for (const bool withPassword : {true, false}) {
        SCOPED_TRACE(withPassword ? "a wrong password" : "no password");
        if (withPassword)
            qputenv("PGPASSWORD", wrong.toUtf8());
        else
            qunsetenv("PGPASSWORD");
        const LibraryError error = openingError(location);
        // Both ways must give the same reason, so a caller can ask for a login without reading the
        // server's text.
        EXPECT_EQ(error.reason(), LibraryError::Reason::LoginRefused) << error.text().toStdString();
        EXPECT_TRUE(error.text().startsWith(kLoginRefusedExplanation))
            << error.text().toStdString();
        EXPECT_FALSE(error.text().contains(wrong));
    }
    // The right password opens the same location, so the refusals above came from the password and
    // not from the address or the database.
    qputenv("PGPASSWORD", sharedServer().password().toUtf8());
    LibraryConnection connection;
    connection.setLocation(location);
    EXPECT_NO_THROW(connection.open());
    qunsetenv("PGPASSWORD");
    qputenv("PGPASSFILE", passwordFile);
}

TEST(ServerLibraryTest, AServerThatIsAwayIsToldApartAndFoundAgainWhenItIsBack) {
    const LibraryLocation location = freshServerLibrary();
    // Only the port differs from a location that works, so the error can come only from nobody
    // answering there.
    LibraryLocation nowhere = location;
    nowhere.serverAddress.port = 1;
    EXPECT_EQ(openingError(nowhere).reason(), LibraryError::Reason::ServerAway);

    // This stops the server that all the tests share. It has to be started again below, or the
    // later tests would find none.
    ASSERT_TRUE(sharedServer().stop(true)) << sharedServer().error().toStdString();
    const LibraryError error = openingError(location);
    EXPECT_EQ(error.reason(), LibraryError::Reason::ServerAway) << error.text().toStdString();
    EXPECT_TRUE(error.text().startsWith(kServerAwayExplanation)) << error.text().toStdString();
    ASSERT_TRUE(sharedServer().start()) << sharedServer().error().toStdString();
    // A fresh connection to the unchanged location is enough once the server is back. No setting
    // has to be made again.
    LibraryConnection connection;
    connection.setLocation(location);
    EXPECT_NO_THROW(connection.open());
}

// The same library written to a file and to a server reads back as the same tree: names that
// would break a statement or an array, every kind of row, and more movies than one batch.
TEST(ServerLibraryTest, TheTreeReadsAsFromTheFile) {
    QTemporaryDir folder;
    const LibraryLocation file = LibraryLocation::file(folder.filePath(QStringLiteral("lib.db")));
    const LibraryLocation server = freshServerLibrary();
    const QStringList names = {"It's",
                               "say \"hi\"",
                               "back\\slash",
                               "{braces}",
                               "a,b",
                               "NULL",
                               "武侠片",
                               "🎬 film",
                               "trailing blank ",
                               "",
                               "x; DROP TABLE Movie; --"};
    QList<QList<TreeGenre>> read;
    // The same calls run against the file and then the server, so a difference in the result comes
    // from the kind of library and not from what was written.
    for (const LibraryLocation& location : {file, server}) {
        LibraryConnection connection;
        connection.setLocation(location);
        connection.open();
        {
            // The writer lives in a block of its own, so it is gone before the connection it
            // writes through is closed.
            LibraryWriter writer(connection);
            int serial = 0;
            for (const QString& name : names) {
                const int genre = writer.findOrAddGenre(QStringLiteral("G ") + name);
                const int artist = writer.findOrAddArtist(QStringLiteral("A ") + name, genre);
                // An artist without movies, so the reader has to treat an artist that owns nothing
                // alike in both libraries.
                writer.findOrAddArtist(QStringLiteral("Silent ") + name, genre);
                // The serial rises over all names and is never reset, so every movie has a number
                // of its own.
                for (int i = 0; i < 250; ++i)
                    writer.addMovie({QStringLiteral("/songs/%1/%2.mkv").arg(name).arg(i),
                                     name + QString::number(i), artist, std::nullopt, ++serial});
                // Artist 0 means no artist. The genre is given directly instead, and the movie
                // hangs under the genre itself.
                writer.addMovie({QStringLiteral("/loose/") + name, name, 0, genre, ++serial});
            }
            writer.findOrAddGenre(QStringLiteral("Empty"));
            // Movies are gathered into batches, and the last batch is seldom full. It has to be
            // written out before the tree is read.
            writer.flush();
        }
        connection.close();
        QList<TreeGenre> genres;
        int total = 0;
        LibraryTreeReader(
            location, {[&](int t) { total = t; }, [&](TreeGenre genre) { genres << genre; }, {}})
            .read();
        // Each name gives 250 movies with an artist and one without, 251 in all. Eleven names make
        // 2761, and the total counts both kinds.
        EXPECT_EQ(total, names.size() * 251);
        read << genres;
    }
    // The sizes are asserted and not only expected, here and at the inner levels, because the
    // loops index both trees by the size of the first.
    ASSERT_EQ(read[0].size(), read[1].size());
    for (qsizetype g = 0; g < read[0].size(); ++g) {
        const TreeGenre& a = read[0][g];
        const TreeGenre& b = read[1][g];
        EXPECT_EQ(a.name, b.name);
        ASSERT_EQ(a.artists.size(), b.artists.size()) << a.name.toStdString();
        for (qsizetype i = 0; i < a.artists.size(); ++i) {
            EXPECT_EQ(a.artists[i].name, b.artists[i].name);
            ASSERT_EQ(a.artists[i].movies.size(), b.artists[i].movies.size());
            for (qsizetype m = 0; m < a.artists[i].movies.size(); ++m) {
                EXPECT_EQ(a.artists[i].movies[m].title, b.artists[i].movies[m].title);
                EXPECT_EQ(a.artists[i].movies[m].path, b.artists[i].movies[m].path);
            }
        }
        ASSERT_EQ(a.movies.size(), b.movies.size());
        for (qsizetype m = 0; m < a.movies.size(); ++m)
            EXPECT_EQ(a.movies[m].path, b.movies[m].path);
    }
    // Genres come in the order they were added, not by name: sorted, "Empty" would stand before
    // every name that starts with "G". It also shows that a genre with nothing in it is still
    // handed over.
    EXPECT_EQ(read[1].first().name, QStringLiteral("G It's"));
    EXPECT_EQ(read[1].last().name, QStringLiteral("Empty"));
}

// The names differ by case, by a blank at the end, or by signs that LIKE treats as patterns: "a_c"
// and "a%c" would both match "abc". Eight different ids show that names are compared exactly.
TEST(ServerLibraryTest, NamesAreFoundExactlyAndAddedOnce) {
    const LibraryLocation location = freshServerLibrary();
    LibraryConnection connection;
    connection.setLocation(location);
    connection.open();
    LibraryWriter writer(connection);
    const QStringList names = {"Action", "action", "ACTION",  "a_c",
                               "abc",    "a%c",    "Action ", "It's"};
    QList<int> ids;
    for (const QString& name : names)
        ids << writer.findOrAddGenre(name);
    EXPECT_EQ(QSet<int>(ids.begin(), ids.end()).size(), names.size());
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(writer.findOrAddGenre(names[i]), ids[i]);
    // The second round only finds names, so the count stays at eight although findOrAddGenre ran
    // sixteen times.
    EXPECT_EQ(writer.addedGenres(), names.size());
    const int bond = writer.findOrAddArtist(QStringLiteral("Bond"), ids[0]);
    // An artist is found by name alone. The second call names another genre but gets the same id,
    // and the stored genre stays the first one.
    EXPECT_EQ(writer.findOrAddArtist(QStringLiteral("Bond"), ids[1]), bond);
    EXPECT_EQ(writer.addedArtists(), 1);
    EXPECT_EQ(serverRows(location, QStringLiteral("SELECT name, YYID FROM Artist")),
              QStringList{QStringLiteral("Bond|%1").arg(ids[0])});
}

// A load that waits for the library's tables and loses its connection there ends with the
// server counted as away.
TEST(ServerLibraryTest, AConnectionLostInTheMiddleOfALoadCountsAsTheServerAway) {
    const LibraryLocation location = freshServerLibrary();
    {
        // Opening once makes the tables, so that there is a Movie table to lock.
        LibraryConnection connection;
        connection.setLocation(location);
        connection.open();
    }
    LibraryConnection holder;
    holder.setLocation(location);
    holder.open();
    QSqlQuery hold(holder.database());
    ASSERT_TRUE(hold.exec(QStringLiteral("BEGIN")));
    // This is the strongest table lock and makes even a plain SELECT wait. It lasts until the
    // transaction ends, which is why BEGIN comes first and ROLLBACK last.
    ASSERT_TRUE(hold.exec(QStringLiteral("LOCK TABLE Movie IN ACCESS EXCLUSIVE MODE")));

    // Written in the loading thread and read here only after join, so it needs no lock of its own.
    std::optional<LibraryError> failure;
    std::thread load([&] {
        try {
            LibraryTreeReader(location, {}).read();
        } catch (const LibraryError& error) {
            failure = error;
        }
    });
    // Lists the server processes that wait for a lock. The holder's lock is granted, so the holder
    // is not among them.
    const auto waiting = [&] {
        return serverRows(location, QStringLiteral("SELECT pid FROM pg_locks WHERE NOT granted"));
    };
    // The load must be seen waiting before it is cut off. Otherwise the connection could be lost
    // before the reading began, and there would be no process number to pass on.
    ASSERT_TRUE(test::waitUntil([&] { return !waiting().isEmpty(); }));
    serverExec(location, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(waiting().first()));
    load.join();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->reason(), LibraryError::Reason::ServerAway) << failure->text().toStdString();
    // The explanation is the one for a connection lost on the way, not the one for a server that
    // could not be reached, though both have the same reason.
    EXPECT_TRUE(failure->text().startsWith(kServerLostExplanation))
        << failure->text().toStdString();
    hold.exec(QStringLiteral("ROLLBACK"));
}

// Runs each test twice, with false for a library in a file and true for one on the server. Both
// must keep the same promise to readers, whatever they do inside.
class ReplacementTest : public ::testing::TestWithParam<bool> {
  protected:
    // Leaves one genre "Old" with one movie "old", so the old library always reads back as exactly
    // those two strings.
    void SetUp() override {
        location_ = GetParam() ? freshServerLibrary()
                               : LibraryLocation::file(folder_.filePath(QStringLiteral("lib.db")));
        connection_.setLocation(location_);
        connection_.open();
        LibraryWriter writer(connection_);
        writer.addMovie({QStringLiteral("/old"), QStringLiteral("old"), 0,
                         writer.findOrAddGenre(QStringLiteral("Old")), 1});
        writer.flush();
    }

    // The genres and movies a reader sees now.
    QStringList read() {
        // Flattens the tree: each genre's name is followed by the titles of the movies directly
        // under it. Artists are left out, as these tests add none.
        QStringList seen;
        LibraryTreeReader(location_, {{},
                                      [&](TreeGenre genre) {
                                          seen << genre.name;
                                          for (const TreeMovie& movie : genre.movies)
                                              seen << movie.title;
                                      },
                                      {}})
            .read();
        return seen;
    }

    // Fills the tables the given writer was made for, which are the build tables when it got
    // kBuildTables. Flushing here means that a commit afterwards finds all three movies.
    void fillNew(LibraryWriter& writer) {
        const int genre = writer.findOrAddGenre(QStringLiteral("New"));
        for (int i = 1; i <= 3; ++i)
            writer.addMovie(
                {QStringLiteral("/new%1").arg(i), QStringLiteral("new%1").arg(i), 0, genre, i});
        writer.flush();
    }

    // Names of build tables still there, looked up over a connection of its own. A finished or
    // dropped replacement must leave this list empty.
    QStringList leftovers() {
        QStringList names;
        LibraryConnection look;
        look.setLocation(location_);
        look.open();
        QSqlQuery query(look.database());
        // The server stores the unquoted names in lower case and its LIKE minds the case, so the
        // pattern is lower case there. SQLite keeps the names as they were written.
        query.exec(
            GetParam()
                ? QStringLiteral("SELECT tablename FROM pg_tables WHERE tablename LIKE 'build%'")
                : QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE 'Build%'"));
        while (query.next())
            names << query.value(0).toString();
        return names;
    }

    // Members are destroyed from the last to the first, so the connection is gone before the
    // folder with the library file is deleted.
    QTemporaryDir folder_;
    LibraryLocation location_;
    LibraryConnection connection_;
};

TEST_P(ReplacementTest, ReadersSeeTheOldLibraryUntilTheSwitchAndTheNewOneWholeAfter) {
    {
        LibraryReplacement replacement(connection_);
        {
            // The block ends the writer before the commit, so nothing is still writing to the
            // build tables when they take the place of the old ones.
            LibraryWriter writer(connection_, kBuildTables);
            fillNew(writer);
        }
        // All new rows are written by now, yet a reader still gets the old library, because only
        // commit makes them visible.
        EXPECT_EQ(read(), (QStringList{"Old", "old"}));
        replacement.commit();
    }
    EXPECT_EQ(read(), (QStringList{"New", "new1", "new2", "new3"}));
    EXPECT_EQ(leftovers(), QStringList{});
    // The new tables are the library's, with their indexes, and the next build starts afresh.
    LibraryReplacement next(connection_);
    LibraryWriter writer(connection_, kBuildTables);
    // The id 1 shows that the build tables are new and empty and count from the start again,
    // although the library itself already holds a genre.
    EXPECT_EQ(writer.findOrAddGenre(QStringLiteral("Next")), 1);
}

TEST_P(ReplacementTest, AReplacementThatIsNotCommittedLeavesTheOldLibraryAndNothingElse) {
    {
        // Leaving the block without a commit drops the build. The writer was declared later and is
        // therefore destroyed first, while the tables it writes to still exist.
        LibraryReplacement replacement(connection_);
        LibraryWriter writer(connection_, kBuildTables);
        fillNew(writer);
    }
    EXPECT_EQ(read(), (QStringList{"Old", "old"}));
    EXPECT_EQ(leftovers(), QStringList{});
}

// A reader that is reading when the switch comes reads the old library to its end; on a server
// the switch waits for it.
TEST_P(ReplacementTest, AReaderInTheMiddleOfItsReadingFinishesWithTheOldLibrary) {
    // These two flags hold the reader at a known point: it sets reading when it has the total,
    // then waits for goOn before it is given the genres.
    std::atomic<bool> reading{false};
    std::atomic<bool> goOn{false};
    QStringList seen;
    std::thread reader([&] {
        LibraryTreeReader(location_, {[&](int) {
                                          reading = true;
                                          while (!goOn)
                                              std::this_thread::yield();
                                      },
                                      [&](TreeGenre genre) {
                                          seen << genre.name;
                                          for (const TreeMovie& movie : genre.movies)
                                              seen << movie.title;
                                      },
                                      {}})
            .read();
    });
    // The build may start only when the reader is inside its reading, or the reader could come
    // late and see the new library.
    ASSERT_TRUE(test::waitUntil([&] { return reading.load(); }));
    std::atomic<bool> switched{false};
    connection_.close();
    std::thread builder([&] {
        // A connection is used in the thread that opened it.
        LibraryConnection connection;
        connection.setLocation(location_);
        connection.open();
        LibraryReplacement replacement(connection);
        {
            LibraryWriter writer(connection, kBuildTables);
            fillNew(writer);
        }
        // On the server this call blocks as long as the reader is held, so switched turns true
        // only after the reader has finished.
        replacement.commit();
        switched = true;
    });
    if (GetParam()) {
        // The switch waits for the reader's lock on the old tables.
        EXPECT_TRUE(test::waitUntil([&] {
            return !serverRows(location_,
                               QStringLiteral("SELECT pid FROM pg_locks WHERE NOT granted"))
                        .isEmpty();
        }));
        // The builder is seen waiting for a lock, so the switch cannot have happened yet.
        EXPECT_FALSE(switched.load());
    } else {
        // With a file the switch goes through while the reader is still held. The reader must then
        // finish with the old rows although the new library is already in place.
        EXPECT_TRUE(test::waitUntil([&] { return switched.load(); }));
    }
    // The reader has to be let go before either join. It would otherwise spin forever, and on the
    // server the builder would wait for it just as long.
    goOn = true;
    reader.join();
    builder.join();
    EXPECT_EQ(seen, (QStringList{"Old", "old"}));
    // A reader that starts after the switch gets the new library whole, so the old rows above came
    // from when the reading began.
    EXPECT_EQ(read(), (QStringList{"New", "new1", "new2", "new3"}));
}

// Another build of the same library, from this program or another, is refused with the name of
// the machine that builds; a build that ends lets the next one in.
TEST_P(ReplacementTest, ASecondBuildIsRefusedWithTheNameOfTheMachineThatBuilds) {
    {
        // The lock is held as long as this object lives, which is to the end of the block.
        const LibraryBuildLock first(connection_);
        LibraryConnection other;
        other.setLocation(location_);
        other.open();
        try {
            const LibraryBuildLock second(other);
            FAIL() << "a second build took the lock";
        } catch (const LibraryError& error) {
            // Both builds run in this process, so the host name and process number in the message
            // must be this program's own. They tell the user which program to wait for.
            EXPECT_TRUE(error.text().contains(QSysInfo::machineHostName()))
                << error.text().toStdString();
            EXPECT_TRUE(error.text().contains(QString::number(QCoreApplication::applicationPid())))
                << error.text().toStdString();
        }
    }
    LibraryConnection other;
    other.setLocation(location_);
    other.open();
    // The braces matter: with round brackets the statement would declare a new variable named
    // other instead of taking the lock. The lock is released again at once, as the object is a
    // temporary.
    EXPECT_NO_THROW(LibraryBuildLock{other});
}

// Gives the two runs readable names, so a failure shows which kind of library it concerns.
INSTANTIATE_TEST_SUITE_P(Kinds, ReplacementTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Server" : "File"; });

}  // namespace
}  // namespace reelvista::library

/*
 * Checks the SQLite library layer against real files in temporary folders: opening and creating a
 * library, storing genres, artists and movies, reading them in tree order, and compacting the
 * file. LibraryDatabaseTest opens an empty library for its tests, which write through
 * LibraryWriter or plain SQL and compare the outcome as text from rows(). Compaction works on the
 * file's path, not on the fixture's connection, so those tests close the connection first, or hold
 * a lock or a snapshot on purpose, and afterwards look at the file's bytes or open it again.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include "library/LibraryCompaction.h"
#include "library/LibraryConnection.h"
#include "library/LibraryError.h"
#include "library/LibraryFiles.h"
#include "library/LibraryQuery.h"
#include "library/LibrarySchema.h"
#include "library/LibraryStatements.h"
#include "library/LibraryWriter.h"
#include "library/SqlConnectionScope.h"
#include "library/TDM.h"

namespace reelvista::library {
namespace {

// A file that cannot be opened reads as empty, so a missing file and an empty one look the same
// here; tests that care about existence ask QFile::exists.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held. The ASSERT leaves this function alone, not the calling test, which
// goes on with the failure recorded.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

class LibraryDatabaseTest : public ::testing::Test {
  protected:
    // open() reports trouble by throwing LibraryError; GoogleTest counts an exception in SetUp as
    // a failure and skips the test body.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        connection_.setDatabaseFile(databaseFile());
        connection_.open();
    }

    QString databaseFile() const { return dir_.filePath(QString(DBFileName)); }

    // For statements whose rows do not matter. A failure is recorded against the test, but the
    // test itself runs on, since ASSERT returns from this function only.
    void exec(const QString& statement) {
        QSqlQuery query(connection_.database());
        ASSERT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
    }

    // Every row of a statement, its fields joined by "|"; a null field reads "NULL".
    QStringList rows(const QString& statement) {
        QSqlQuery query(connection_.database());
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void. After a failed
        // statement next() is false at once and the list comes back empty.
        EXPECT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
        QStringList result;
        while (query.next()) {
            QStringList fields;
            for (int i = 0; i < query.record().count(); ++i)
                fields << (query.isNull(i) ? QStringLiteral("NULL") : query.value(i).toString());
            result << fields.join(QLatin1Char('|'));
        }
        return result;
    }

    // Declared before the connection, so it is destroyed after it: the database is let go before
    // the folder and its files are removed.
    QTemporaryDir dir_;
    LibraryConnection connection_;
};

// SetUp has already opened a file that did not exist. A count of "0" shows two things for a table:
// that it was created and that it holds no row.
TEST_F(LibraryDatabaseTest, OpeningAMissingFileCreatesTheEmptyLibrary) {
    EXPECT_TRUE(QFile::exists(databaseFile()));
    for (const char* table : {"Genre", "Artist", "Movie"})
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))),
                  QStringList{"0"})
            << table;
    // The tree reads the genre identity as YYID, the builder as yyID: one field.
    exec(QStringLiteral("INSERT INTO Genre (name) VALUES ('x')"));
    // SQLite ignores case in column names. The row inserted above gives both lists a value, so two
    // empty lists cannot pass as equal.
    EXPECT_EQ(rows(QStringLiteral("SELECT yyID FROM Genre")), rows("SELECT YYID FROM Genre"));
}

TEST(LibraryConnectionTest, OpeningFailsWithTheDatabaseTextWhenTheFileCannotBeCreated) {
    QTemporaryDir dir;
    // The folder "gone" does not exist. SQLite creates a missing file but not a missing folder, so
    // the open has to fail.
    const QString file = dir.filePath(QStringLiteral("gone/MovieDataBaseEN.db"));
    LibraryConnection connection;
    connection.setDatabaseFile(file);
    try {
        connection.open();
        FAIL() << "opened a file in a missing folder";
    } catch (const LibraryError& error) {
        EXPECT_FALSE(error.text().isEmpty());
    }
    EXPECT_FALSE(connection.isOpen());
    EXPECT_FALSE(QFile::exists(file));
}

TEST(LibraryConnectionTest, AFileThatIsNoDatabaseIsRefusedAndLeftAlone) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("MovieDataBaseEN.db"));
    // SQLite does not read the header when it opens a file, but at the first access to the
    // content. The refusal therefore needs open() to touch the content before it returns.
    const QByteArray junk(4096, 'x');
    writeFile(file, junk);
    LibraryConnection connection;
    connection.setDatabaseFile(file);
    EXPECT_THROW(connection.open(), LibraryError);
    EXPECT_EQ(contentOf(file), junk);
}

TEST(LibraryConnectionTest, AConnectionWithoutFileIsRefused) {
    LibraryConnection connection;
    EXPECT_THROW(connection.open(), LibraryError);
}

TEST(LibraryFilesTest, TheConnectionTextNamesTheLibraryInTheProgramFolder) {
    TDM dm;
    // Works on paths alone: the test opens nothing, so the folder need not exist.
    dm.setConnectionText(QStringLiteral("/opt/reelvista/"));
    EXPECT_EQ(dm.A22D1O1Cao1n1.databaseFile(), "/opt/reelvista/MovieDataBaseEN.db");
    EXPECT_EQ(compactionTargetFor(dm.A22D1O1Cao1n1.databaseFile()),
              "/opt/reelvista/NewMovieDataBaseEN.db");
}

// Names that would change a statement's meaning if they were part of its text.
class NameStorageTest : public LibraryDatabaseTest,
                        public ::testing::WithParamInterface<const char*> {};

// The second call with the same name must find the row of the first: the identity is equal and the
// counters stay at 1. A name that leaked into the statement's text would break the lookup, the
// insert or the tables.
TEST_P(NameStorageTest, AGenreAndAnArtistOfThisNameAreStoredAndFoundExactly) {
    const QString name = QString::fromUtf8(GetParam());
    LibraryWriter writer(connection_);
    const int genre = writer.findOrAddGenre(name);
    EXPECT_EQ(writer.findOrAddGenre(name), genre);
    const int artist = writer.findOrAddArtist(name, genre);
    EXPECT_EQ(writer.findOrAddArtist(name, genre), artist);
    EXPECT_EQ(writer.addedGenres(), 1);
    EXPECT_EQ(writer.addedArtists(), 1);
    QSqlQuery query(connection_.database());
    // UNION ALL keeps both rows; a plain UNION would fold the two equal names into one and hide a
    // difference between the tables' handling.
    ASSERT_TRUE(
        query.exec(QStringLiteral("SELECT name FROM Genre UNION ALL SELECT name FROM Artist")));
    while (query.next())
        EXPECT_EQ(query.value(0).toString(), name);
}

// Quotes would end a literal, % and _ are wildcards of LIKE, the Chinese name needs its encoding
// kept, and the trailing blank would be lost by trimming.
INSTANTIATE_TEST_SUITE_P(Names, NameStorageTest,
                         ::testing::Values("It's", "say \"hi\"", "100%", "a_b",
                                           "x; DROP TABLE Movie; --", "武侠片", "' OR '1'='1",
                                           "trailing blank ", ""));

TEST_F(LibraryDatabaseTest, NamesAreComparedExactly) {
    LibraryWriter writer(connection_);
    // Under a comparison that ignores case, "action" would find "Action"; under LIKE, "a%c" would
    // find the earlier "a_c". Either way fewer than seven identities would come out.
    const QStringList names = {"Action", "action", "ACTION", "a_c", "abc", "a%c", "Action "};
    QList<int> ids;
    for (const QString& name : names)
        ids << writer.findOrAddGenre(name);
    EXPECT_EQ(QSet<int>(ids.begin(), ids.end()).size(), names.size());
    // Looks the names up again now that all seven are stored, when a loose match would have the
    // most rows to hit wrongly.
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(writer.findOrAddGenre(names[i]), ids[i]);
}

// An artist is looked up by name alone; the genre passed in counts only when the row is added. The
// second call, with Spy, returns the same artist and leaves the stored genre at Action.
TEST_F(LibraryDatabaseTest, AnArtistKeepsTheGenreWhereItsNameWasFirstFound) {
    LibraryWriter writer(connection_);
    const int action = writer.findOrAddGenre(QStringLiteral("Action"));
    const int spy = writer.findOrAddGenre(QStringLiteral("Spy"));
    const int bond = writer.findOrAddArtist(QStringLiteral("Bond"), action);
    EXPECT_EQ(writer.findOrAddArtist(QStringLiteral("Bond"), spy), bond);
    EXPECT_EQ(rows(QStringLiteral("SELECT name, YYID FROM Artist")),
              QStringList{QStringLiteral("Bond|%1").arg(action)});
}

TEST_F(LibraryDatabaseTest, TheIdentityIsTheFirstRowOfTheNameInTableOrder) {
    // The builder never adds a name twice, but a library may hold one from elsewhere.
    exec(QStringLiteral("INSERT INTO Genre (YYID, name) VALUES (7, 'Drama'), (3, 'Drama')"));
    LibraryWriter writer(connection_);
    // 7 was inserted before 3, yet 3 is expected: the first row is the one with the lowest
    // identity, not the one inserted first.
    EXPECT_EQ(writer.findOrAddGenre(QStringLiteral("Drama")), 3);
    EXPECT_EQ(writer.addedGenres(), 0);
}

TEST_F(LibraryDatabaseTest, ARefusedNewRowGivesTheFallBackIdentity) {
    // The triggers make just the inserts of 'Bad' fail while lookups go on working, so the writer
    // finds no row and then cannot add one.
    exec(
        QStringLiteral("CREATE TRIGGER NoBadGenre BEFORE INSERT ON Genre WHEN NEW.name = 'Bad' "
                       "BEGIN SELECT RAISE(ABORT, 'genre refused'); END"));
    exec(
        QStringLiteral("CREATE TRIGGER NoBadArtist BEFORE INSERT ON Artist WHEN NEW.name = 'Bad' "
                       "BEGIN SELECT RAISE(ABORT, 'artist refused'); END"));
    LibraryWriter writer(connection_);
    // A refused genre or artist does not throw, unlike a refused movie row or a failed lookup: the
    // caller gets the fallback identity and the counters stay at 0.
    EXPECT_EQ(writer.findOrAddGenre(QStringLiteral("Bad")), kFallbackGenreId);
    EXPECT_EQ(writer.findOrAddArtist(QStringLiteral("Bad"), 5), kFallbackArtistId);
    EXPECT_EQ(writer.addedGenres(), 0);
    EXPECT_EQ(writer.addedArtists(), 0);
    EXPECT_NE(writer.findOrAddGenre(QStringLiteral("Good")), kFallbackArtistId);
}

TEST_F(LibraryDatabaseTest, ALookupOnAMissingTableIsAnError) {
    exec(QStringLiteral("DROP TABLE Artist"));
    // The error comes out of the constructor, before a lookup is asked for, so the tables must
    // exist before a writer is made.
    EXPECT_THROW(LibraryWriter writer(connection_), LibraryError);
}

TEST_F(LibraryDatabaseTest, MovieRowsCarryTheGenreOnlyWhenTheyLieInTheGenreFolder) {
    LibraryWriter writer(connection_);
    // The last three values are the artist, the optional genre and the serial. The first movie has
    // artist 0 and genre 4; the second has artist 9 and no genre, which is stored as NULL and not
    // as 0.
    writer.addMovie({QStringLiteral("/m/G/a.mkv"), QStringLiteral("a"), 0, 4, 1});
    writer.addMovie({QStringLiteral("/m/G/A/b.mkv"), QStringLiteral("b"), 9, std::nullopt, 2});
    EXPECT_EQ(rows(QStringLiteral("SELECT FilePath, SongName, SwanID, YYID, Serial FROM Movie")),
              (QStringList{"/m/G/a.mkv|a|0|4|1", "/m/G/A/b.mkv|b|9|NULL|2"}));
}

TEST_F(LibraryDatabaseTest, ARefusedMovieRowIsAnErrorWithTheDatabaseText) {
    // ABORT undoes the refused insert alone, and its message is what the LibraryError must carry.
    exec(
        QStringLiteral("CREATE TRIGGER NoPoison BEFORE INSERT ON Movie WHEN NEW.SongName = "
                       "'poison' BEGIN SELECT RAISE(ABORT, 'movie refused'); END"));
    LibraryWriter writer(connection_);
    try {
        writer.findOrAddArtist(QStringLiteral("A"), 1);
        writer.addMovie({QStringLiteral("/a"), QStringLiteral("a"), 1, std::nullopt, 1});
        writer.addMovie({QStringLiteral("/p"), QStringLiteral("poison"), 1, std::nullopt, 2});
        FAIL() << "the refused row was taken";
    } catch (const LibraryError& error) {
        EXPECT_TRUE(error.text().contains(QLatin1String("movie refused")))
            << error.text().toStdString();
    }
    // Outside a transaction of the caller's, each row stands alone.
    EXPECT_EQ(rows(QStringLiteral("SELECT SongName FROM Movie")), QStringList{"a"});
    EXPECT_EQ(rows(QStringLiteral("SELECT name FROM Artist")), QStringList{"A"});
}

TEST(TreeStatementsTest, GiveTheLibraryInTreeOrderWithARowOfNullsWhereAGenreHasNone) {
    QTemporaryDir dir;
    TDM dm;
    dm.setConnectionText(dir.path() + QLatin1Char('/'));
    dm.A22D1O1Cao1n1.open();
    {
        // Identities follow the order of adding: Drama 1, Comedy 2, Empty 3; B 1, A 2, Silent 3. B
        // is added before A but belongs to the later genre, so tree order and artist identity
        // order differ. The expected rows below use these numbers.
        LibraryWriter writer(dm.A22D1O1Cao1n1);
        const int drama = writer.findOrAddGenre(QStringLiteral("Drama"));
        const int comedy = writer.findOrAddGenre(QStringLiteral("Comedy"));
        writer.findOrAddGenre(QStringLiteral("Empty"));
        const int b = writer.findOrAddArtist(QStringLiteral("B"), comedy);
        const int a = writer.findOrAddArtist(QStringLiteral("A"), drama);
        writer.findOrAddArtist(QStringLiteral("Silent"), drama);
        writer.addMovie({QStringLiteral("/a1"), QStringLiteral("a1"), a, std::nullopt, 1});
        writer.addMovie({QStringLiteral("/d1"), QStringLiteral("d1"), 0, drama, 2});
        writer.addMovie({QStringLiteral("/b1"), QStringLiteral("b1"), b, std::nullopt, 3});
        writer.addMovie({QStringLiteral("/a2"), QStringLiteral("a2"), a, std::nullopt, 4});
    }
    // Rows as "field|field|…", a null as "-"; movie row identities left out.
    const auto all = [](LibraryQuery& query, const QString& statement, QList<int> fields) {
        // Takes the query by reference and closes it after reading, so one LibraryQuery can serve
        // several statements in turn.
        query.open(statement);
        QStringList result;
        while (query.next()) {
            QStringList values;
            for (int field : fields)
                values << (query.value(field).isNull() ? QStringLiteral("-")
                                                       : query.value(field).toString());
            result << values.join(QLatin1Char('|'));
        }
        query.close();
        return result;
    };
    LibraryQuery ADOGenre(dm.A22D1O1Cao1n1);
    LibraryQuery ADOArtist(dm.A22D1O1Cao1n1);
    LibraryQuery ADOMovie(dm.A22D1O1Cao1n1);
    LibraryQuery ADOArtistlessMovie(dm.A22D1O1Cao1n1);
    ADOGenre.open(statements::kMovieCount);
    ASSERT_TRUE(ADOGenre.next());
    EXPECT_EQ(ADOGenre.value(0).toInt(), 4);
    EXPECT_EQ(all(ADOGenre, statements::kGenresInDisplayOrder, {0, 1}),
              (QStringList{"1|Drama", "2|Comedy", "3|Empty"}));
    // Fields are genre, artist, title and path. Silent has no movie, so its row is "1|3|-|-";
    // Empty has no artist either, hence "3|-|-|-". The movie d1 has no artist and is absent here.
    EXPECT_EQ(all(ADOMovie, statements::kArtistMoviesInTreeOrder, {0, 1, 3, 4}),
              (QStringList{"1|2|a1|/a1", "1|2|a2|/a2", "1|3|-|-", "2|1|b1|/b1", "3|-|-|-"}));
    EXPECT_EQ(all(ADOArtist, statements::kArtistNamesInTreeOrder, {0, 1}),
              (QStringList{"2|A", "3|Silent", "1|B"}));
    // The counterpart for movies without an artist: Drama has d1, while Comedy and Empty still
    // give a row of nulls, so a reader meets all three genres in step with the other statements.
    EXPECT_EQ(all(ADOArtistlessMovie, statements::kArtistlessMoviesInTreeOrder, {0, 2, 3}),
              (QStringList{"1|d1|/d1", "2|-|-", "3|-|-"}));
    ADOMovie.open(statements::kBuilderGrid);
    ASSERT_TRUE(ADOMovie.next());
    EXPECT_EQ(ADOMovie.value(QStringLiteral("SongName")).toString(), "a1");
    // A statement that cannot run throws from open(), not from the first next().
    EXPECT_THROW(ADOArtist.open(QStringLiteral("SELECT * FROM Nowhere")), LibraryError);
}

// The tree's statements hand out their first rows at once: a sort of the whole library before
// the first row would be one long wait without events.
TEST_F(LibraryDatabaseTest, TheTreeStatementsReadWithoutSorting) {
    for (const QLatin1String statement :
         {statements::kGenresInDisplayOrder, statements::kArtistMoviesInTreeOrder,
          statements::kArtistNamesInTreeOrder, statements::kArtistlessMoviesInTreeOrder}) {
        const QString plan =
            rows(QStringLiteral("EXPLAIN QUERY PLAN ") + statement).join(QLatin1Char('\n'));
        // SQLite names a TEMP B-TREE in the plan when it has to sort, and AUTOMATIC when it builds
        // an index for this one run. Both read their input before the first row can come out.
        EXPECT_FALSE(plan.contains(QLatin1String("TEMP B-TREE"))) << plan.toStdString();
        EXPECT_FALSE(plan.contains(QLatin1String("AUTOMATIC"))) << plan.toStdString();
    }
}

TEST_F(LibraryDatabaseTest, ARowThatCannotBeReadIsAnErrorNotTheEnd) {
    LibraryQuery query(connection_);
    // The second row asks for abs() of the smallest 64-bit integer, which overflows and makes
    // SQLite fail in mid-read. It is written as a subtraction because the digits
    // 9223372036854775808 alone do not fit an integer.
    query.open(
        QStringLiteral("SELECT CASE WHEN x = 2 THEN abs(-9223372036854775807 - 1) "
                       "ELSE x END FROM (SELECT 1 AS x UNION ALL SELECT 2)"));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toInt(), 1);
    EXPECT_THROW(query.next(), LibraryError);
    // After the error the query counts as ended: another next() returns false and does not throw
    // again.
    EXPECT_FALSE(query.next());
}

class CompactionTest : public LibraryDatabaseTest {
  protected:
    // Adds movies with serials 1 to the given number, the title being the serial as text.
    // Repeating the path eight times makes the rows bulky, 128 characters for movie 5000, so that
    // the file spans many pages. One transaction spares a commit for each row, and the writer is
    // gone before COMMIT.
    void fill(int movies) {
        exec(QStringLiteral("BEGIN"));
        {
            LibraryWriter writer(connection_);
            for (int i = 1; i <= movies; ++i)
                writer.addMovie({QStringLiteral("/movies/%1.mkv").arg(i).repeated(8),
                                 QString::number(i), 1, std::nullopt, i});
        }
        exec(QStringLiteral("COMMIT"));
    }
    QString target() const { return compactionTargetFor(databaseFile()); }
};

TEST_F(CompactionTest, CompactionShrinksTheFileAndKeepsItsRows) {
    fill(5000);
    exec(QStringLiteral("DELETE FROM Movie WHERE Serial > 10"));
    // Deleted rows leave free pages inside the file, so it does not shrink by itself. Closing the
    // last connection also brings the write-ahead log into the file, so the size read next is
    // complete.
    connection_.close();
    const qint64 before = QFileInfo(databaseFile()).size();
    ASSERT_TRUE(compactLibraryFile(databaseFile()));
    EXPECT_LT(QFileInfo(databaseFile()).size(), before / 4);
    EXPECT_FALSE(QFile::exists(target()));
    connection_.open();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Movie")), QStringList{"10"});
}

// A rebuild takes again the pages the last one freed: compacting first pays only for a library
// that has become smaller than what is free, or for a file of other pages.
TEST_F(CompactionTest, CompactingBeforeARebuildPaysOnlyForASmallerLibrary) {
    struct Case {
        const char* name;
        const char* change;
        bool pays;
    };
    // Of 5000 rows the second case keeps 4500 and frees the room of 500, less than the library
    // still needs; the third keeps 500 and frees the room of 4500, so compacting pays.
    const Case cases[] = {
        {"as filled", nullptr, false},
        {"a tenth deleted", "DELETE FROM Movie WHERE Serial > 4500", false},
        {"nine tenths deleted", "DELETE FROM Movie WHERE Serial > 500", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fill that follows can take the pages freed here, so the cases start from the same
        // 5000 rows.
        exec(QStringLiteral("DELETE FROM Movie"));
        fill(5000);
        if (c.change)
            exec(QString::fromLatin1(c.change));
        EXPECT_EQ(compactionPaysBeforeRebuild(connection_.database()), c.pays);
        connection_.close();
        ASSERT_TRUE(compactLibraryFile(databaseFile()));
        connection_.open();
        // A compacted file has no free room worth recovering, so the answer is no in all three
        // cases.
        EXPECT_FALSE(compactionPaysBeforeRebuild(connection_.database())) << "after compacting";
    }
}

// A library of 1 KiB pages, as older files were.
void createLibraryOfSmallPages(QSqlDatabase& db, const QString& file) {
    db.setDatabaseName(file);
    ASSERT_TRUE(db.open());
    // The page size can be set only while the database is still empty, so this has to come before
    // the schema is created.
    ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("PRAGMA page_size = 1024")));
    createLibrarySchema(db);
}

TEST(CompactionPageTest, AFileOfOtherPagesPaysForItsCompaction) {
    QTemporaryDir dir;
    SqlConnectionScope scope;
    ASSERT_NO_FATAL_FAILURE(
        createLibraryOfSmallPages(scope.database(), dir.filePath(QString(DBFileName))));
    // The library is new and nothing was deleted from it, so it is the 1024-byte page size that
    // decides here, not free room.
    EXPECT_TRUE(compactionPaysBeforeRebuild(scope.database()));
}

TEST_F(CompactionTest, ALeftoverTargetIsDeletedFirst) {
    fill(3);
    connection_.close();
    // The leftover is no database, so a compaction that tried to build on it could not succeed.
    writeFile(target(), QByteArray("left over from an earlier build"));
    ASSERT_TRUE(compactLibraryFile(databaseFile()));
    EXPECT_FALSE(QFile::exists(target()));
    connection_.open();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Movie")), QStringList{"3"});
}

TEST_F(CompactionTest, ACompactionThatMeetsAnotherWriterFailsAndLeavesTheDatabaseUnchanged) {
    fill(3);
    exec(QStringLiteral("DELETE FROM Movie WHERE Serial = 2"));
    // Moves the log into the main file and empties it, so the bytes read next hold the deletion,
    // and the close at the end has nothing left to write into the file.
    exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QByteArray before = contentOf(databaseFile());
    // IMMEDIATE takes the write lock at once, without a change being made; a plain BEGIN would
    // lock nothing yet and the compaction would meet no other writer.
    exec(QStringLiteral("BEGIN IMMEDIATE"));
    EXPECT_FALSE(compactLibraryFile(databaseFile()));
    exec(QStringLiteral("ROLLBACK"));
    connection_.close();
    EXPECT_EQ(contentOf(databaseFile()), before);
}

// Readers of the library go on reading the library as it was while it is compacted.
TEST_F(CompactionTest, AReaderKeepsItsViewWhileTheFileIsCompacted) {
    fill(2000);
    exec(QStringLiteral("DELETE FROM Movie WHERE Serial > 1000"));
    LibraryConnection reader;
    reader.setDatabaseFile(databaseFile());
    reader.open();
    ASSERT_TRUE(reader.database().transaction());
    QSqlQuery count(reader.database());
    // A plain BEGIN fixes no view until something is read. This count pins the snapshot at 1000
    // rows, and the open transaction keeps it after the query is finished.
    ASSERT_TRUE(count.exec(QStringLiteral("SELECT COUNT(*) FROM Movie")) && count.next());
    ASSERT_EQ(count.value(0).toInt(), 1000);
    count.finish();
    connection_.close();
    ASSERT_TRUE(compactLibraryFile(databaseFile()));
    QSqlQuery rowsRead(reader.database());
    ASSERT_TRUE(rowsRead.exec(QStringLiteral("SELECT SongName FROM Movie ORDER BY Serial")));
    int read = 0;
    // Titles are the serials as text, so the row read as number n must say n; a gap or a change of
    // order shows up at once.
    while (rowsRead.next())
        EXPECT_EQ(rowsRead.value(0).toString(), QString::number(++read));
    EXPECT_EQ(read, 1000);
}

// A library written with other pages, as older files were, comes out of the compaction with
// the library's page size, its rows, and in the mode the library is opened in.
TEST(CompactionPageTest, TheCopyTakesTheLibraryPageSizeAndTheWriteAheadLog) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QString(DBFileName));
    {
        // The scope ends before the header is read, so the connection is closed and the file
        // complete.
        SqlConnectionScope scope;
        ASSERT_NO_FATAL_FAILURE(createLibraryOfSmallPages(scope.database(), file));
        ASSERT_TRUE(QSqlQuery(scope.database())
                        .exec(QStringLiteral("INSERT INTO Genre (name) VALUES ('Drama')")));
    }
    // Reads the file anew at each call, so the same lambda shows the header before and after the
    // compaction.
    const auto header = [&] { return contentOf(file).left(20); };
    // The page size is stored big-endian at offset 16; 2 at offsets 18 and 19 is the log.
    ASSERT_EQ(header().mid(16, 2), QByteArray("\x04\x00", 2));
    // The library was made without LibraryConnection and is not in write-ahead mode yet, so the 2
    // found later comes from the compaction.
    ASSERT_NE(header().at(18), 2);
    ASSERT_TRUE(compactLibraryFile(file));
    // 0x0400 is 1024 and 0x1000 is 4096. The length is passed because the literals contain a zero
    // byte, where a plain C string would end.
    EXPECT_EQ(header().mid(16, 2), QByteArray("\x10\x00", 2));
    EXPECT_EQ(header().at(18), 2);
    EXPECT_EQ(header().at(19), 2);
    LibraryConnection connection;
    connection.setDatabaseFile(file);
    connection.open();
    QSqlQuery query(connection.database());
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT name FROM Genre")));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toString(), "Drama");
}

TEST_F(CompactionTest, AMissingDatabaseIsNotCreated) {
    connection_.close();
    ASSERT_TRUE(QFile::remove(databaseFile()));
    // SQLite by default creates a file it is asked to open, so the compaction must refuse a
    // missing one instead of leaving an empty database behind.
    EXPECT_FALSE(compactLibraryFile(databaseFile()));
    EXPECT_FALSE(QFile::exists(databaseFile()));
}

}  // namespace
}  // namespace reelvista::library

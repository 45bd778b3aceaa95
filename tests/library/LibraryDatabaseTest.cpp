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
#include "library/LibraryStatements.h"
#include "library/LibraryWriter.h"
#include "library/TDM.h"

namespace reelvista::library {
namespace {

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

class LibraryDatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        connection_.setDatabaseFile(databaseFile());
        connection_.open();
    }

    QString databaseFile() const { return dir_.filePath(QString(DBFileName)); }

    void exec(const QString& statement) {
        QSqlQuery query(connection_.database());
        ASSERT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
    }

    // Every row of a statement, its fields joined by "|"; a null field reads "NULL".
    QStringList rows(const QString& statement) {
        QSqlQuery query(connection_.database());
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

    QTemporaryDir dir_;
    LibraryConnection connection_;
};

TEST_F(LibraryDatabaseTest, OpeningAMissingFileCreatesTheEmptyLibrary) {
    EXPECT_TRUE(QFile::exists(databaseFile()));
    for (const char* table : {"Genre", "Artist", "Movie"})
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))),
                  QStringList{"0"})
            << table;
    // The tree reads the genre identity as YYID, the builder as yyID: one field.
    exec(QStringLiteral("INSERT INTO Genre (name) VALUES ('x')"));
    EXPECT_EQ(rows(QStringLiteral("SELECT yyID FROM Genre")), rows("SELECT YYID FROM Genre"));
}

TEST(LibraryConnectionTest, OpeningFailsWithTheDatabaseTextWhenTheFileCannotBeCreated) {
    QTemporaryDir dir;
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
    dm.setConnectionText(QStringLiteral("/opt/reelvista/"));
    EXPECT_EQ(dm.A22D1O1Cao1n1.databaseFile(), "/opt/reelvista/MovieDataBaseEN.db");
    EXPECT_EQ(compactionTargetFor(dm.A22D1O1Cao1n1.databaseFile()),
              "/opt/reelvista/NewMovieDataBaseEN.db");
}

// Names that would change a statement's meaning if they were part of its text.
class NameStorageTest : public LibraryDatabaseTest,
                        public ::testing::WithParamInterface<const char*> {};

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
    ASSERT_TRUE(
        query.exec(QStringLiteral("SELECT name FROM Genre UNION ALL SELECT name FROM Artist")));
    while (query.next())
        EXPECT_EQ(query.value(0).toString(), name);
}

INSTANTIATE_TEST_SUITE_P(Names, NameStorageTest,
                         ::testing::Values("It's", "say \"hi\"", "100%", "a_b",
                                           "x; DROP TABLE Movie; --", "武侠片", "' OR '1'='1",
                                           "trailing blank ", ""));

TEST_F(LibraryDatabaseTest, NamesAreComparedExactly) {
    LibraryWriter writer(connection_);
    const QStringList names = {"Action", "action", "ACTION", "a_c", "abc", "a%c", "Action "};
    QList<int> ids;
    for (const QString& name : names)
        ids << writer.findOrAddGenre(name);
    EXPECT_EQ(QSet<int>(ids.begin(), ids.end()).size(), names.size());
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(writer.findOrAddGenre(names[i]), ids[i]);
}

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
    EXPECT_EQ(writer.findOrAddGenre(QStringLiteral("Drama")), 3);
    EXPECT_EQ(writer.addedGenres(), 0);
}

TEST_F(LibraryDatabaseTest, ARefusedNewRowGivesTheFallBackIdentity) {
    exec(
        QStringLiteral("CREATE TRIGGER NoBadGenre BEFORE INSERT ON Genre WHEN NEW.name = 'Bad' "
                       "BEGIN SELECT RAISE(ABORT, 'genre refused'); END"));
    exec(
        QStringLiteral("CREATE TRIGGER NoBadArtist BEFORE INSERT ON Artist WHEN NEW.name = 'Bad' "
                       "BEGIN SELECT RAISE(ABORT, 'artist refused'); END"));
    LibraryWriter writer(connection_);
    EXPECT_EQ(writer.findOrAddGenre(QStringLiteral("Bad")), kFallbackGenreId);
    EXPECT_EQ(writer.findOrAddArtist(QStringLiteral("Bad"), 5), kFallbackArtistId);
    EXPECT_EQ(writer.addedGenres(), 0);
    EXPECT_EQ(writer.addedArtists(), 0);
    EXPECT_NE(writer.findOrAddGenre(QStringLiteral("Good")), kFallbackArtistId);
}

TEST_F(LibraryDatabaseTest, ALookupOnAMissingTableIsAnError) {
    exec(QStringLiteral("DROP TABLE Artist"));
    EXPECT_THROW(LibraryWriter writer(connection_), LibraryError);
}

TEST_F(LibraryDatabaseTest, MovieRowsCarryTheGenreOnlyWhenTheyLieInTheGenreFolder) {
    LibraryWriter writer(connection_);
    {
        FolderTransaction rows = writer.beginFolder();
        writer.addMovie({QStringLiteral("/m/G/a.mkv"), QStringLiteral("a"), 0, 4, 1});
        writer.addMovie({QStringLiteral("/m/G/A/b.mkv"), QStringLiteral("b"), 9, std::nullopt, 2});
        rows.commit();
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT FilePath, SongName, SwanID, YYID, Serial FROM Movie")),
              (QStringList{"/m/G/a.mkv|a|0|4|1", "/m/G/A/b.mkv|b|9|NULL|2"}));
}

TEST_F(LibraryDatabaseTest, RowsAddedBeforeARefusedRowStay) {
    exec(
        QStringLiteral("CREATE TRIGGER NoPoison BEFORE INSERT ON Movie WHEN NEW.SongName = "
                       "'poison' BEGIN SELECT RAISE(ABORT, 'movie refused'); END"));
    LibraryWriter writer(connection_);
    try {
        FolderTransaction rows = writer.beginFolder();
        writer.findOrAddArtist(QStringLiteral("A"), 1);
        writer.addMovie({QStringLiteral("/a"), QStringLiteral("a"), 1, std::nullopt, 1});
        writer.addMovie({QStringLiteral("/p"), QStringLiteral("poison"), 1, std::nullopt, 2});
        FAIL() << "the refused row was taken";
    } catch (const LibraryError& error) {
        EXPECT_TRUE(error.text().contains(QLatin1String("movie refused")))
            << error.text().toStdString();
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT SongName FROM Movie")), QStringList{"a"});
    EXPECT_EQ(rows(QStringLiteral("SELECT name FROM Artist")), QStringList{"A"});
    // The transaction is over: a new folder can start one.
    FolderTransaction next = writer.beginFolder();
    next.commit();
}

TEST_F(LibraryDatabaseTest, EmptyingRemovesEveryRow) {
    LibraryWriter writer(connection_);
    const int genre = writer.findOrAddGenre(QStringLiteral("G"));
    writer.findOrAddArtist(QStringLiteral("A"), genre);
    writer.addMovie({QStringLiteral("/x"), QStringLiteral("x"), 0, genre, 1});
    emptyLibrary(connection_);
    EXPECT_EQ(rows(QStringLiteral("SELECT (SELECT COUNT(*) FROM Genre) + (SELECT COUNT(*) FROM "
                                  "Artist) + (SELECT COUNT(*) FROM Movie)")),
              QStringList{"0"});
}

TEST(TreeStatementsTest, SelectTheRowsOfOneGenreOrArtist) {
    QTemporaryDir dir;
    TDM dm;
    dm.setConnectionText(dir.path() + QLatin1Char('/'));
    dm.A22D1O1Cao1n1.open();
    {
        LibraryWriter writer(dm.A22D1O1Cao1n1);
        const int drama = writer.findOrAddGenre(QStringLiteral("Drama"));
        const int comedy = writer.findOrAddGenre(QStringLiteral("Comedy"));
        const int a = writer.findOrAddArtist(QStringLiteral("A"), drama);
        writer.findOrAddArtist(QStringLiteral("B"), comedy);
        writer.addMovie({QStringLiteral("/d1"), QStringLiteral("d1"), 0, drama, 1});
        writer.addMovie({QStringLiteral("/a1"), QStringLiteral("a1"), a, std::nullopt, 2});
        writer.addMovie({QStringLiteral("/a2"), QStringLiteral("a2"), a, std::nullopt, 3});
        writer.addMovie({QStringLiteral("/c1"), QStringLiteral("c1"), 0, comedy, 4});
    }
    const auto all = [](LibraryQuery& query, const QString& statement) {
        query.open(statement);
        QStringList result;
        while (query.next())
            result << query.value(0).toString() + "|" + query.value(1).toString();
        query.close();
        return result;
    };
    dm.ADOGenre.open(statements::kMovieCount);
    ASSERT_TRUE(dm.ADOGenre.next());
    EXPECT_EQ(dm.ADOGenre.value(0).toInt(), 4);
    EXPECT_EQ(all(dm.ADOGenre, statements::kGenresInDisplayOrder),
              (QStringList{"1|Drama", "2|Comedy"}));
    EXPECT_EQ(all(dm.ADOArtist, statements::artistsOfGenre(1)), QStringList{"1|A"});
    EXPECT_EQ(all(dm.ADOMovie, statements::moviesOfArtist(1)), (QStringList{"a1|/a1", "a2|/a2"}));
    EXPECT_EQ(all(dm.ADOMovie, statements::artistlessMoviesOfGenre(2)), QStringList{"c1|/c1"});
    EXPECT_EQ(all(dm.ADOMovie, statements::moviesOfArtist(99)), QStringList{});
    dm.ADOMovie.open(statements::kBuilderGrid);
    ASSERT_TRUE(dm.ADOMovie.next());
    EXPECT_EQ(dm.ADOMovie.value(QStringLiteral("SongName")).toString(), "d1");
    EXPECT_THROW(dm.ADOArtist.open(QStringLiteral("SELECT * FROM Nowhere")), LibraryError);
}

class CompactionTest : public LibraryDatabaseTest {
  protected:
    void fill(int movies) {
        LibraryWriter writer(connection_);
        FolderTransaction rows = writer.beginFolder();
        for (int i = 1; i <= movies; ++i)
            writer.addMovie({QStringLiteral("/movies/%1.mkv").arg(i).repeated(8),
                             QString::number(i), 1, std::nullopt, i});
        rows.commit();
    }
    QString target() const { return compactionTargetFor(databaseFile()); }
};

TEST_F(CompactionTest, CompactionShrinksTheFileAndKeepsItsRows) {
    fill(5000);
    exec(QStringLiteral("DELETE FROM Movie WHERE Serial > 10"));
    connection_.close();
    const qint64 before = QFileInfo(databaseFile()).size();
    ASSERT_TRUE(compactLibraryFile(databaseFile()));
    EXPECT_LT(QFileInfo(databaseFile()).size(), before / 4);
    EXPECT_TRUE(QFile::exists(target()));
    connection_.open();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Movie")), QStringList{"10"});
}

TEST_F(CompactionTest, ALeftoverTargetIsDeletedFirst) {
    fill(3);
    connection_.close();
    writeFile(target(), QByteArray("left over from an earlier build"));
    ASSERT_TRUE(compactLibraryFile(databaseFile()));
    EXPECT_TRUE(contentOf(target()).startsWith("SQLite format 3"));
    connection_.open();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Movie")), QStringList{"3"});
}

TEST_F(CompactionTest, AFailingCompactionLeavesTheDatabaseUnchanged) {
    fill(3);
    connection_.close();
    const QByteArray before = contentOf(databaseFile());
    // A folder in the target's place cannot be deleted as a file.
    ASSERT_TRUE(QDir().mkpath(target() + QStringLiteral("/inside")));
    EXPECT_FALSE(compactLibraryFile(databaseFile()));
    EXPECT_EQ(contentOf(databaseFile()), before);
}

TEST_F(CompactionTest, AMissingDatabaseIsNotCreated) {
    connection_.close();
    ASSERT_TRUE(QFile::remove(databaseFile()));
    EXPECT_FALSE(compactLibraryFile(databaseFile()));
    EXPECT_FALSE(QFile::exists(databaseFile()));
}

}  // namespace
}  // namespace reelvista::library

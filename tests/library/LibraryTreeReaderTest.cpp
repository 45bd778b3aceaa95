// The library tree read from a real library file.
#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <functional>

#include "library/LibraryError.h"
#include "library/LibraryTreeReader.h"
#include "library/TDM.h"

namespace reelvista::library {
namespace {

// Every node the tree gets, one line each, indented by its depth: a movie as "title #index"
// (its place in the movie lists), a genre or an artist as its text.
QStringList outline(const QList<TreeGenre>& genres) {
    QStringList lines;
    // One counter for the whole tree, never restarted at a genre or an artist, so the number on a
    // line is also the position of that movie's path in paths().
    int index = 0;
    const auto movie = [&](const TreeMovie& m, int depth) {
        lines << QString(depth, QLatin1Char(' ')) + m.title + QStringLiteral(" #%1").arg(index++);
    };
    for (const TreeGenre& genre : genres) {
        lines << genre.name;
        // Artists come before the genre's own movies, here and in paths(); if only one of the two
        // changed its order, the numbers would no longer match the paths.
        for (const TreeArtist& artist : genre.artists) {
            lines << QLatin1Char(' ') + artist.name;
            for (const TreeMovie& m : artist.movies)
                movie(m, 2);
        }
        for (const TreeMovie& m : genre.movies)
            movie(m, 1);
    }
    return lines;
}

// The movie lists in tree order.
QStringList paths(const QList<TreeGenre>& genres) {
    QStringList list;
    for (const TreeGenre& genre : genres) {
        for (const TreeArtist& artist : genre.artists)
            for (const TreeMovie& m : artist.movies)
                list << m.path;
        for (const TreeMovie& m : genre.movies)
            list << m.path;
    }
    return list;
}

// The movie titles in tree order, taken back out of the outline's lines. A line counts as a movie
// when it holds " #", so the genre and artist names in these tests must not contain it.
QStringList titles(const QList<TreeGenre>& genres) {
    QStringList list;
    for (const QString& line : outline(genres)) {
        // The last mark is the one outline() added, so a title with " #" in it stays whole. A
        // movie without a title has the line "   #4": the mark is at 2 and the two blanks before
        // it trim to an empty title, which is still listed.
        const qsizetype mark = line.lastIndexOf(QLatin1String(" #"));
        if (mark >= 0)
            list << line.left(mark).trimmed();
    }
    return list;
}

// Gives each test a library file in a temporary folder. Tests write through the connection of dm_,
// while the reader gets only the file's name, so what a test writes must be committed before
// load().
class TreeLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        dm_.setConnectionText(dir_.path() + QLatin1Char('/'));
        // The tables the tests insert into are there once this returns; nothing else in the
        // fixture creates them.
        dm_.A22D1O1Cao1n1.open();
    }

    // A failed ASSERT leaves only this helper: the test is marked as failed but goes on with its
    // next line.
    void exec(const QString& statement) {
        QSqlQuery query(dm_.A22D1O1Cao1n1.database());
        ASSERT_TRUE(query.exec(statement))
            << statement.toStdString() << ": " << query.lastError().text().toStdString();
    }

    // Reads the tree; the error text when the read failed.
    QString load() {
        // Both results are reset first, so that a second load() in one test shows only what that
        // read delivered.
        genres_.clear();
        total_ = -1;
        // The three callbacks take the count, each finished genre, and the question whether to
        // stop; the last is left empty here, so these reads are never cancelled.
        LibraryTreeReader reader(dm_.databaseFile(),
                                 {[this](int total) { total_ = total; },
                                  [this](TreeGenre genre) { genres_ << std::move(genre); },
                                  {}});
        try {
            reader.read();
        } catch (const LibraryError& error) {
            // What was handed over before the error stays in genres_, which the tests of failing
            // rows rely on.
            return error.text();
        }
        return QString();
    }

    // The tree that reading the library genre by genre and artist by artist gives.
    QStringList outlineFromPerOwnerReads() {
        QStringList lines;
        int index = 0;
        QSqlDatabase& db = dm_.A22D1O1Cao1n1.database();
        // Every call has a query of its own, so an outer loop over genres or artists keeps its
        // place while the inner reads run. A statement that fails is reported and then yields no
        // rows.
        const auto each = [&](const QString& statement, const std::function<void(QSqlQuery&)>& f) {
            QSqlQuery query(db);
            EXPECT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
            while (query.next())
                f(query);
        };
        const auto movies = [&](const QString& statement, int depth) {
            each(statement, [&](QSqlQuery& movie) {
                lines << QString(depth, QLatin1Char(' ')) + movie.value(0).toString() +
                             QStringLiteral(" #%1").arg(index++);
            });
        };
        each(QStringLiteral("SELECT YYID, name FROM Genre ORDER BY YYID"), [&](QSqlQuery& genre) {
            const qint64 genreId = genre.value(0).toLongLong();
            lines << genre.value(1).toString();
            each(QStringLiteral("SELECT SwanID, name FROM Artist WHERE YYID = %1 ORDER BY SwanID")
                     .arg(genreId),
                 [&](QSqlQuery& artist) {
                     lines << QLatin1Char(' ') + artist.value(1).toString();
                     // An artist's movies are chosen by SwanID alone; their YYID only sorts them.
                     // SQLite puts NULL first, so movies without a YYID precede those with one,
                     // and rowid settles ties: in the small library a1 (first row) comes before a2
                     // (fourth row).
                     movies(QStringLiteral("SELECT SongName FROM Movie WHERE SwanID = %1 "
                                           "ORDER BY YYID, rowid")
                                .arg(artist.value(0).toLongLong()),
                            2);
                 });
            // A genre's own movies are those with SwanID 0. If an artist with SwanID 0 exists in
            // some genre, such a movie is listed under that artist as well, and takes a number in
            // each place.
            movies(QStringLiteral("SELECT SongName FROM Movie WHERE SwanID = 0 AND YYID = %1 "
                                  "ORDER BY rowid")
                       .arg(genreId),
                   1);
        });
        return lines;
    }

    // Nine movies, of which six have a place in the tree. Genres and artists are inserted out of
    // order, so a reader that kept the order of insertion would put Music before Drama.
    void fillSmallLibrary() {
        exec("INSERT INTO Genre (YYID, name) VALUES (3, 'Music'), (1, 'Drama'), (2, 'Empty')");
        // Lost points to genre 7, which does not exist, and Nowhere to none; Silent has a genre
        // but no movies and must still be shown.
        exec(
            "INSERT INTO Artist (SwanID, name, YYID) VALUES (12, 'Beta', 3), (11, 'Silent', 1),"
            " (10, 'Alpha', 1), (13, 'Lost', 7), (14, 'Nowhere', NULL)");
        exec(
            "INSERT INTO Movie (FilePath, SongName, SwanID, YYID, Serial) VALUES"
            " ('/m/a1.mkv', 'Alpha One', 10, NULL, 1),"
            " ('/m/loose.mkv', 'Loose Drama', 0, 1, 2),"
            " ('/m/b1.mkv', 'Beta One', 12, NULL, 3),"
            " ('/m/a2.mkv', 'Alpha Two', 10, NULL, 4),"
            " (NULL, NULL, 12, NULL, 5),"
            " ('/m/lost.mkv', 'Of a lost artist', 13, NULL, 6),"
            " ('/m/orphan.mkv', 'Of no artist', 99, NULL, 7),"
            " ('/m/nogenre.mkv', 'Of no genre', 0, NULL, 8),"
            " ('/m/loose2.mkv', 'Loose Music', 0, 3, 9)");
    }

    // Declared before dm_ and so destroyed after it: the folder is removed only once dm_ is gone.
    QTemporaryDir dir_;
    TDM dm_;
    QList<TreeGenre> genres_;
    // -1 means that no count was reported, which a reported 0 can be told from.
    int total_ = -1;
};

TEST_F(TreeLoaderTest, GenresHoldTheirArtistsFirstThenTheirOwnMovies) {
    fillSmallLibrary();
    ASSERT_EQ(load(), QString());
    // Artists of a missing genre, and movies of a missing artist or genre, are not shown.
    EXPECT_EQ(outline(genres_),
              (QStringList{"Drama", " Alpha", "  Alpha One #0", "  Alpha Two #1", " Silent",
                           " Loose Drama #2", "Empty", "Music", " Beta", "  Beta One #3", "   #4",
                           " Loose Music #5"}));
    // The row with a NULL path keeps its place as an empty string, so the later paths do not move
    // up.
    EXPECT_EQ(paths(genres_), (QStringList{"/m/a1.mkv", "/m/a2.mkv", "/m/loose.mkv", "/m/b1.mkv",
                                           "", "/m/loose2.mkv"}));
    EXPECT_EQ(titles(genres_), (QStringList{"Alpha One", "Alpha Two", "Loose Drama", "Beta One", "",
                                            "Loose Music"}));
    // Checks the slow reads against a tree spelled out by hand, since the random libraries below
    // have only those reads to compare with.
    EXPECT_EQ(outline(genres_), outlineFromPerOwnerReads());
}

// The count takes every movie row, shown or not: 9; each genre is handed on once.
TEST_F(TreeLoaderTest, TheCountComesFirstThenEachGenreOnce) {
    fillSmallLibrary();
    ASSERT_EQ(load(), QString());
    EXPECT_EQ(total_, 9);
    QStringList names;
    for (const TreeGenre& genre : genres_)
        names << genre.name;
    EXPECT_EQ(names, (QStringList{"Drama", "Empty", "Music"}));
    // Movies under artists count too: two of Alpha and one of the genre's own.
    EXPECT_EQ(genres_.at(0).movieCount(), 3);
}

// Builds its own reader because load() passes no stop callback. The answer turns true once Drama
// has arrived, so Empty and Music are never handed over.
TEST_F(TreeLoaderTest, ACancelledReadStopsBetweenGenresWithoutAnError) {
    fillSmallLibrary();
    LibraryTreeReader reader(dm_.databaseFile(),
                             {{},
                              [this](TreeGenre genre) { genres_ << std::move(genre); },
                              [this] { return genres_.size() == 1; }});
    EXPECT_NO_THROW(reader.read());
    ASSERT_EQ(genres_.size(), 1);
    EXPECT_EQ(genres_.at(0).name, "Drama");
}

// The bar's value after each movie, rounded half to even: 0.5 % after the first of 200
// rounds to 0, 1.5 % after the third to 2, 99.5 % after the 199th to 100.
TEST(TreeLoadPercentTest, RoundsHalvesToEven) {
    EXPECT_EQ(loadPercent(1, 200), 0);
    EXPECT_EQ(loadPercent(2, 200), 1);
    EXPECT_EQ(loadPercent(3, 200), 2);
    EXPECT_EQ(loadPercent(199, 200), 100);
    EXPECT_EQ(loadPercent(200, 200), 100);
    // A total of 0 must give 0 rather than a division by zero.
    EXPECT_EQ(loadPercent(5, 0), 0);
}

TEST_F(TreeLoaderTest, AnEmptyLibraryGivesAnEmptyTree) {
    ASSERT_EQ(load(), QString());
    EXPECT_TRUE(genres_.isEmpty());
    // The count is reported even when there are no rows; otherwise the -1 from load() would still
    // stand.
    EXPECT_EQ(total_, 0);
}

TEST_F(TreeLoaderTest, ALoadReplacesTheTreeAndTheLists) {
    fillSmallLibrary();
    ASSERT_EQ(load(), QString());
    const QStringList first = outline(genres_);
    // Takes away Beta One and the untitled movie, so 4 of the 6 paths remain. Beta and all three
    // genres stay, and Loose Music moves from #5 to #3.
    exec("DELETE FROM Movie WHERE SwanID = 12");
    ASSERT_EQ(load(), QString());
    EXPECT_EQ(outline(genres_), outlineFromPerOwnerReads());
    EXPECT_EQ(genres_.size(), 3);
    EXPECT_EQ(paths(genres_).size(), 4);
    EXPECT_NE(outline(genres_), first);
}

TEST_F(TreeLoaderTest, AFileThatIsNoLibraryFailsWithItsTextAndReadsNothing) {
    // The connection is closed before the file is overwritten beneath it.
    dm_.A22D1O1Cao1n1.close();
    QFile file(dm_.databaseFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // 4096 bytes of 'x' lack the header that SQLite expects at the start of a database.
    file.write(QByteArray(4096, 'x'));
    file.close();
    EXPECT_FALSE(load().isEmpty());
    EXPECT_TRUE(genres_.isEmpty());
}

// Libraries that a build cannot make but a file may hold: identities out of order, artists
// of several genres interleaved, movies of unknown owners, genre identities on artists'
// movies, empty fields. The single pass must give what the genre-by-genre reads give.
TEST_F(TreeLoaderTest, TheTreeIsTheOneThatGenreByGenreReadsGive) {
    // Fixed seeds make the libraries repeatable, and the trace names the seed of a failure.
    for (quint32 seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        exec("DELETE FROM Movie");
        exec("DELETE FROM Artist");
        exec("DELETE FROM Genre");
        QRandomGenerator random(seed);
        QList<int> genreIds;
        for (int g = 0; g < 8; ++g)
            genreIds << 1 + random.bounded(20);
        exec("BEGIN");
        QSqlQuery query(dm_.A22D1O1Cao1n1.database());
        for (int id : genreIds) {
            // The eight draws from 1 to 20 may repeat; OR IGNORE skips a row that would break a
            // uniqueness rule instead of failing the test.
            query.prepare("INSERT OR IGNORE INTO Genre (YYID, name) VALUES (?, ?)");
            query.addBindValue(id);
            query.addBindValue(QStringLiteral("G%1").arg(id));
            ASSERT_TRUE(query.exec());
        }
        for (int a = 0; a < 40; ++a) {
            query.prepare("INSERT OR IGNORE INTO Artist (SwanID, name, YYID) VALUES (?, ?, ?)");
            query.addBindValue(random.bounded(100));  // 0 is an artist too
            query.addBindValue(QStringLiteral("A%1").arg(a));
            // About one artist in ten has no genre. The others get 1 to 22, and since genres are
            // drawn only up to 20, an artist with 21 or 22 always belongs to a missing one.
            query.addBindValue(random.bounded(10) == 0 ? QVariant() : 1 + random.bounded(22));
            ASSERT_TRUE(query.exec());
        }
        for (int m = 0; m < 400; ++m) {
            query.prepare(
                "INSERT INTO Movie (FilePath, SongName, SwanID, YYID, Serial) "
                "VALUES (?, ?, ?, ?, ?)");
            query.addBindValue(QStringLiteral("/m/%1").arg(m));
            query.addBindValue(random.bounded(20) == 0 ? QVariant() : QStringLiteral("M%1").arg(m));
            // At least a third of the movies get SwanID 0. The rest range up to 104 while artists
            // end at 99, so 100 to 104 are always unknown artists.
            query.addBindValue(random.bounded(3) == 0 ? 0 : random.bounded(105));
            query.addBindValue(random.bounded(3) == 0 ? QVariant() : 1 + random.bounded(22));
            query.addBindValue(m + 1);
            ASSERT_TRUE(query.exec());
        }
        // Releases the last insert before the commit, which in turn must come before load() opens
        // the file by name.
        query.finish();
        exec("COMMIT");
        ASSERT_EQ(load(), QString());
        EXPECT_EQ(outline(genres_), outlineFromPerOwnerReads());
        // Untitled movies must count in both lists.
        EXPECT_EQ(titles(genres_).size(), paths(genres_).size());
    }
}

// A row that cannot be read ends the load where it lies: every genre before it stays whole, the
// genre it belongs to keeps what was read of it, and nothing after it is shown.
TEST_F(TreeLoaderTest, AFailingArtistRowEndsTheLoadAtItsGenre) {
    fillSmallLibrary();
    // The view takes over the table's name, so the reader's statements run unchanged and meet the
    // failure while stepping through rows. abs() of the smallest 64-bit integer overflows in
    // SQLite; the number is written as a subtraction because its positive part alone would not
    // fit. CASE reaches it only for YYID 3.
    exec("ALTER TABLE Artist RENAME TO ArtistKept");
    exec(
        "CREATE VIEW Artist AS SELECT SwanID, name, YYID FROM ArtistKept "
        "WHERE CASE WHEN YYID = 3 THEN abs(-9223372036854775807 - 1) ELSE 1 END");
    const QString error = load();
    EXPECT_TRUE(error.contains(QLatin1String("overflow"))) << error.toStdString();
    // Music was already begun when Beta's row failed, so it is there without Beta, and without
    // Loose Music, which would have come after the artists.
    EXPECT_EQ(outline(genres_), (QStringList{"Drama", " Alpha", "  Alpha One #0", "  Alpha Two #1",
                                             " Silent", " Loose Drama #2", "Empty", "Music"}));
    EXPECT_EQ(paths(genres_), (QStringList{"/m/a1.mkv", "/m/a2.mkv", "/m/loose.mkv"}));
}

TEST_F(TreeLoaderTest, AFailingMovieRowKeepsTheMoviesOfItsArtistReadBeforeIt) {
    exec("INSERT INTO Genre (YYID, name) VALUES (1, 'Drama'), (2, 'Later')");
    exec("INSERT INTO Artist (SwanID, name, YYID) VALUES (10, 'Alpha', 1), (11, 'Next', 1)");
    exec(
        "INSERT INTO Movie (FilePath, SongName, SwanID, YYID, Serial) VALUES"
        " ('/m/a1', 'a1', 10, NULL, 1), ('/m/a2', 'a2', 10, NULL, 2),"
        " ('/m/p', 'poison', 10, NULL, 3), ('/m/a4', 'a4', 10, NULL, 4),"
        " ('/m/n1', 'n1', 11, NULL, 5), ('/m/l1', 'l1', 0, 2, 6)");
    // A view has no rowid of its own, so the one below passes on the table's for statements that
    // sort by it.
    exec("ALTER TABLE Movie RENAME TO MovieKept");
    // Only reading the path of that one row fails; counting the rows does not.
    exec(
        "CREATE VIEW Movie AS SELECT rowid AS rowid, CASE WHEN SongName = 'poison' "
        "THEN abs(-9223372036854775807 - 1) ELSE FilePath END AS FilePath, SongName, SwanID, "
        "YYID, Serial FROM MovieKept");
    const QString error = load();
    EXPECT_TRUE(error.contains(QLatin1String("overflow"))) << error.toStdString();
    // The third of Alpha's four movies fails. The readable a4, the artist Next and the genre Later
    // all come after it and are missing.
    EXPECT_EQ(outline(genres_), (QStringList{"Drama", " Alpha", "  a1 #0", "  a2 #1"}));
    EXPECT_EQ(paths(genres_), (QStringList{"/m/a1", "/m/a2"}));
}

TEST_F(TreeLoaderTest, TheLoadLeavesNoStatementOrTransactionOpen) {
    fillSmallLibrary();
    ASSERT_EQ(load(), QString());
    // A write right after the load needs no transaction of the load's to end first.
    exec("INSERT INTO Genre (name) VALUES ('After')");
    QSqlDatabase& db = dm_.A22D1O1Cao1n1.database();
    // SQLite refuses to begin a transaction inside another, so this would fail if one were still
    // open on this connection.
    EXPECT_TRUE(db.transaction()) << db.lastError().text().toStdString();
    EXPECT_TRUE(db.rollback());
    dm_.A22D1O1Cao1n1.close();
    EXPECT_FALSE(dm_.A22D1O1Cao1n1.isOpen());
}

}  // namespace
}  // namespace reelvista::library

// The library tree loaded from a real library file.
#include <gtest/gtest.h>

#include <QPixmap>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "library/LibraryError.h"
#include "library/LibraryTreeLoader.h"
#include "library/TDM.h"

namespace reelvista::library {
namespace {

QIcon filledIcon(Qt::GlobalColor color) {
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// Every node of the tree, one line each, indented by its depth: a movie as
// "title #index", a genre or an artist as its text.
QStringList outline(const QStandardItemModel& model) {
    QStringList lines;
    std::function<void(const QStandardItem&, int)> walk = [&](const QStandardItem& node,
                                                              int depth) {
        const int index = node.data(kMovieIndexRole).toInt();
        lines << QString(depth, QLatin1Char(' ')) + node.text() +
                     (index >= 0 ? QStringLiteral(" #%1").arg(index) : QString());
        for (int row = 0; row < node.rowCount(); ++row)
            walk(*node.child(row), depth + 1);
    };
    for (int row = 0; row < model.rowCount(); ++row)
        walk(*model.item(row), 0);
    return lines;
}

class TreeLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        dm_.setConnectionText(dir_.path() + QLatin1Char('/'));
        dm_.A22D1O1Cao1n1.open();
    }

    void exec(const QString& statement) {
        QSqlQuery query(dm_.A22D1O1Cao1n1.database());
        ASSERT_TRUE(query.exec(statement))
            << statement.toStdString() << ": " << query.lastError().text().toStdString();
    }

    // Loads the tree; the error text when the load failed.
    QString load() {
        LibraryTreeLoader loader(
            dm_, model_, paths_, titles_, icons_,
            {[this] { genresSeen_ << model_.item(model_.rowCount() - 1)->text(); },
             [this](int percent) { progress_ << percent; }});
        try {
            loader.load();
        } catch (const LibraryError& error) {
            return error.text();
        }
        return QString();
    }

    // The tree that reading the library genre by genre and artist by artist gives.
    QStringList outlineFromPerOwnerReads() {
        QStringList lines;
        int index = 0;
        QSqlDatabase& db = dm_.A22D1O1Cao1n1.database();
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
                     movies(QStringLiteral("SELECT SongName FROM Movie WHERE SwanID = %1 "
                                           "ORDER BY YYID, rowid")
                                .arg(artist.value(0).toLongLong()),
                            2);
                 });
            movies(QStringLiteral("SELECT SongName FROM Movie WHERE SwanID = 0 AND YYID = %1 "
                                  "ORDER BY rowid")
                       .arg(genreId),
                   1);
        });
        return lines;
    }

    void fillSmallLibrary() {
        exec("INSERT INTO Genre (YYID, name) VALUES (3, 'Music'), (1, 'Drama'), (2, 'Empty')");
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

    QTemporaryDir dir_;
    TDM dm_;
    QStandardItemModel model_;
    QStringList paths_;
    QStringList titles_;
    LibraryTreeIcons icons_{filledIcon(Qt::gray), filledIcon(Qt::blue), filledIcon(Qt::white)};
    QStringList genresSeen_;
    QList<int> progress_;
};

TEST_F(TreeLoaderTest, GenresHoldTheirArtistsFirstThenTheirOwnMovies) {
    fillSmallLibrary();
    ASSERT_EQ(load(), QString());
    // Artists of a missing genre, and movies of a missing artist or genre, are not shown.
    EXPECT_EQ(outline(model_), (QStringList{"Drama", " Alpha", "  Alpha One #0", "  Alpha Two #1",
                                            " Silent", " Loose Drama #2", "Empty", "Music", " Beta",
                                            "  Beta One #3", "   #4", " Loose Music #5"}));
    EXPECT_EQ(paths_, (QStringList{"/m/a1.mkv", "/m/a2.mkv", "/m/loose.mkv", "/m/b1.mkv", "",
                                   "/m/loose2.mkv"}));
    EXPECT_EQ(titles_, (QStringList{"Alpha One", "Alpha Two", "Loose Drama", "Beta One", "",
                                    "Loose Music"}));
    EXPECT_EQ(outline(model_), outlineFromPerOwnerReads());
}

TEST_F(TreeLoaderTest, NodesCarryTheirPicturesAndCannotBeEdited) {
    fillSmallLibrary();
    ASSERT_EQ(load(), QString());
    const QStandardItem* genre = model_.item(0);
    const QStandardItem* artist = genre->child(0);
    const QStandardItem* movie = artist->child(0);
    EXPECT_EQ(genre->icon().cacheKey(), icons_.genre.cacheKey());
    EXPECT_EQ(artist->icon().cacheKey(), icons_.artist.cacheKey());
    EXPECT_EQ(movie->icon().cacheKey(), icons_.movie.cacheKey());
    for (const QStandardItem* node : {genre, artist, movie}) {
        EXPECT_FALSE(node->isEditable()) << node->text().toStdString();
        EXPECT_TRUE(node->isSelectable());
        EXPECT_TRUE(node->isEnabled());
    }
    // The view reads the same through the model.
    EXPECT_EQ(model_.data(movie->index(), kMovieIndexRole).toInt(), 0);
    EXPECT_EQ(model_.data(artist->index(), kMovieIndexRole).toInt(), -1);
    EXPECT_EQ(model_.data(movie->index(), Qt::DisplayRole).toString(), "Alpha One");
    EXPECT_FALSE(model_.flags(movie->index()).testFlag(Qt::ItemIsEditable));
}

TEST_F(TreeLoaderTest, EventsRunOncePerGenreWithTheGenreInPlaceAndProgressOncePerMovie) {
    fillSmallLibrary();
    ASSERT_EQ(load(), QString());
    EXPECT_EQ(genresSeen_, (QStringList{"Drama", "Empty", "Music"}));
    // The count takes every movie row, shown or not: 9.
    EXPECT_EQ(progress_, (QList<int>{11, 22, 33, 44, 56, 67}));
}

// The bar is told each new value, with the number of movies loaded by then: 0.5 % after the
// first of 200 rounds to 0, which the bar already shows; 1.5 % after the third rounds to 2.
TEST_F(TreeLoaderTest, ProgressIsToldEachNewValueRoundedHalfToEven) {
    exec("INSERT INTO Genre (YYID, name) VALUES (1, 'G')");
    exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
        "INSERT INTO Movie (FilePath, SongName, SwanID, YYID, Serial) "
        "SELECT '/m/' || i, 'm' || i, 0, 1, i FROM n");
    QList<QPair<qsizetype, int>> told;
    LibraryTreeLoader loader(dm_, model_, paths_, titles_, icons_,
                             {{}, [&](int percent) {
                                  told.append({paths_.size(), percent});
                              }});
    loader.load();
    ASSERT_GE(told.size(), 5);
    EXPECT_EQ(told.mid(0, 4), (QList<QPair<qsizetype, int>>{{2, 1}, {3, 2}, {6, 3}, {7, 4}}));
    EXPECT_EQ(told.last(), (QPair<qsizetype, int>{199, 100}));  // 99.5 rounds to even
    EXPECT_EQ(told.size(), 100);
}

TEST_F(TreeLoaderTest, AnEmptyLibraryGivesAnEmptyTree) {
    ASSERT_EQ(load(), QString());
    EXPECT_EQ(model_.rowCount(), 0);
    EXPECT_TRUE(paths_.isEmpty());
    EXPECT_TRUE(genresSeen_.isEmpty());
}

TEST_F(TreeLoaderTest, ALoadReplacesTheTreeAndTheLists) {
    fillSmallLibrary();
    ASSERT_EQ(load(), QString());
    const QStringList first = outline(model_);
    exec("DELETE FROM Movie WHERE SwanID = 12");
    ASSERT_EQ(load(), QString());
    EXPECT_EQ(outline(model_), outlineFromPerOwnerReads());
    EXPECT_EQ(model_.rowCount(), 3);
    EXPECT_EQ(paths_.size(), 4);
    EXPECT_EQ(titles_.size(), 4);
    EXPECT_NE(outline(model_), first);
}

TEST_F(TreeLoaderTest, AClosedConnectionFailsWithItsTextAndLoadsNothing) {
    fillSmallLibrary();
    dm_.A22D1O1Cao1n1.close();
    EXPECT_FALSE(load().isEmpty());
    EXPECT_EQ(model_.rowCount(), 0);
    EXPECT_TRUE(paths_.isEmpty());
}

// Libraries that a build cannot make but a file may hold: identities out of order, artists
// of several genres interleaved, movies of unknown owners, genre identities on artists'
// movies, empty fields. The single pass must give what the genre-by-genre reads give.
TEST_F(TreeLoaderTest, TheTreeIsTheOneThatGenreByGenreReadsGive) {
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
            query.prepare("INSERT OR IGNORE INTO Genre (YYID, name) VALUES (?, ?)");
            query.addBindValue(id);
            query.addBindValue(QStringLiteral("G%1").arg(id));
            ASSERT_TRUE(query.exec());
        }
        for (int a = 0; a < 40; ++a) {
            query.prepare("INSERT OR IGNORE INTO Artist (SwanID, name, YYID) VALUES (?, ?, ?)");
            query.addBindValue(random.bounded(100));  // 0 is an artist too
            query.addBindValue(QStringLiteral("A%1").arg(a));
            query.addBindValue(random.bounded(10) == 0 ? QVariant() : 1 + random.bounded(22));
            ASSERT_TRUE(query.exec());
        }
        for (int m = 0; m < 400; ++m) {
            query.prepare(
                "INSERT INTO Movie (FilePath, SongName, SwanID, YYID, Serial) "
                "VALUES (?, ?, ?, ?, ?)");
            query.addBindValue(QStringLiteral("/m/%1").arg(m));
            query.addBindValue(random.bounded(20) == 0 ? QVariant() : QStringLiteral("M%1").arg(m));
            query.addBindValue(random.bounded(3) == 0 ? 0 : random.bounded(105));
            query.addBindValue(random.bounded(3) == 0 ? QVariant() : 1 + random.bounded(22));
            query.addBindValue(m + 1);
            ASSERT_TRUE(query.exec());
        }
        query.finish();
        exec("COMMIT");
        ASSERT_EQ(load(), QString());
        EXPECT_EQ(outline(model_), outlineFromPerOwnerReads());
        // Every movie node's index leads to its own title and path.
        int movies = 0;
        std::function<void(const QStandardItem&)> check = [&](const QStandardItem& node) {
            const int index = node.data(kMovieIndexRole).toInt();
            if (index >= 0) {
                ++movies;
                ASSERT_LT(index, titles_.size());
                EXPECT_EQ(titles_.at(index), node.text());
            }
            for (int row = 0; row < node.rowCount(); ++row)
                check(*node.child(row));
        };
        for (int row = 0; row < model_.rowCount(); ++row)
            check(*model_.item(row));
        EXPECT_EQ(movies, paths_.size());
        EXPECT_EQ(titles_.size(), paths_.size());
    }
}

// A row that cannot be read ends the load where it lies: every genre before it stays whole, the
// genre it belongs to keeps what was read of it, and nothing after it is shown.
TEST_F(TreeLoaderTest, AFailingArtistRowEndsTheLoadAtItsGenre) {
    fillSmallLibrary();
    exec("ALTER TABLE Artist RENAME TO ArtistKept");
    exec(
        "CREATE VIEW Artist AS SELECT SwanID, name, YYID FROM ArtistKept "
        "WHERE CASE WHEN YYID = 3 THEN abs(-9223372036854775807 - 1) ELSE 1 END");
    const QString error = load();
    EXPECT_TRUE(error.contains(QLatin1String("overflow"))) << error.toStdString();
    EXPECT_EQ(outline(model_), (QStringList{"Drama", " Alpha", "  Alpha One #0", "  Alpha Two #1",
                                            " Silent", " Loose Drama #2", "Empty", "Music"}));
    EXPECT_EQ(paths_, (QStringList{"/m/a1.mkv", "/m/a2.mkv", "/m/loose.mkv"}));
    EXPECT_EQ(titles_.size(), 3);
    // Events ran for the two genres that were complete.
    EXPECT_EQ(genresSeen_, (QStringList{"Drama", "Empty"}));
}

TEST_F(TreeLoaderTest, AFailingMovieRowKeepsTheMoviesOfItsArtistReadBeforeIt) {
    exec("INSERT INTO Genre (YYID, name) VALUES (1, 'Drama'), (2, 'Later')");
    exec("INSERT INTO Artist (SwanID, name, YYID) VALUES (10, 'Alpha', 1), (11, 'Next', 1)");
    exec(
        "INSERT INTO Movie (FilePath, SongName, SwanID, YYID, Serial) VALUES"
        " ('/m/a1', 'a1', 10, NULL, 1), ('/m/a2', 'a2', 10, NULL, 2),"
        " ('/m/p', 'poison', 10, NULL, 3), ('/m/a4', 'a4', 10, NULL, 4),"
        " ('/m/n1', 'n1', 11, NULL, 5), ('/m/l1', 'l1', 0, 2, 6)");
    exec("ALTER TABLE Movie RENAME TO MovieKept");
    // Only reading the path of that one row fails; counting the rows does not.
    exec(
        "CREATE VIEW Movie AS SELECT rowid AS rowid, CASE WHEN SongName = 'poison' "
        "THEN abs(-9223372036854775807 - 1) ELSE FilePath END AS FilePath, SongName, SwanID, "
        "YYID, Serial FROM MovieKept");
    const QString error = load();
    EXPECT_TRUE(error.contains(QLatin1String("overflow"))) << error.toStdString();
    EXPECT_EQ(outline(model_), (QStringList{"Drama", " Alpha", "  a1 #0", "  a2 #1"}));
    EXPECT_EQ(paths_, (QStringList{"/m/a1", "/m/a2"}));
    EXPECT_TRUE(genresSeen_.isEmpty());
}

TEST_F(TreeLoaderTest, TheLoadLeavesNoStatementOrTransactionOpen) {
    fillSmallLibrary();
    ASSERT_EQ(load(), QString());
    // A write right after the load needs no transaction of the load's to end first.
    exec("INSERT INTO Genre (name) VALUES ('After')");
    QSqlDatabase& db = dm_.A22D1O1Cao1n1.database();
    EXPECT_TRUE(db.transaction()) << db.lastError().text().toStdString();
    EXPECT_TRUE(db.rollback());
    dm_.A22D1O1Cao1n1.close();
    EXPECT_FALSE(dm_.A22D1O1Cao1n1.isOpen());
}

TEST(LibraryTreeNodeTest, KeepsWhatIsSetAndCopiesItself) {
    LibraryTreeNode node(QStringLiteral("Heat"), QIcon(), 7);
    node.setText(QStringLiteral("Heat (1995)"));
    node.setToolTip(QStringLiteral("tip"));
    node.setData(9, kMovieIndexRole);
    node.setEditable(true);
    EXPECT_EQ(node.text(), "Heat (1995)");
    EXPECT_EQ(node.toolTip(), "tip");
    EXPECT_EQ(node.data(kMovieIndexRole).toInt(), 9);
    EXPECT_TRUE(node.isEditable());
    std::unique_ptr<QStandardItem> copy(node.clone());
    EXPECT_EQ(copy->type(), LibraryTreeNode::kType);
    EXPECT_EQ(copy->text(), "Heat (1995)");
    EXPECT_EQ(copy->toolTip(), "tip");
    EXPECT_EQ(copy->data(kMovieIndexRole).toInt(), 9);
    EXPECT_TRUE(copy->isEditable());
}

}  // namespace
}  // namespace reelvista::library

// The library tree loaded from a real library file, and its add and play actions.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QProgressBar>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include "app/Player.h"
#include "app/StatusPanels.h"
#include "app/TForm_Main.h"
#include "library/LibraryTreeLoader.h"
#include "library/TDM.h"
#include "tests/support/TestSupport.h"

using reelvista::library::kMovieIndexRole;
using reelvista::test::waitUntil;

namespace {

class LibraryTree : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        dm_.setConnectionText(folder_.path() + "/");
        dm_.A22D1O1Cao1n1.open();
        run("INSERT INTO Genre (YYID, name) VALUES (1, 'Drama'), (2, 'Empty'), (3, 'Music')");
        run("INSERT INTO Artist (SwanID, name, YYID) VALUES (10, 'Alpha', 1), (11, 'Silent', 1),"
            " (12, 'Beta', 3)");
        run("INSERT INTO Movie (FilePath, SongName, SwanID, YYID, Serial) VALUES"
            " ('/m/a1.mkv', 'Alpha One', 10, NULL, 1),"
            " ('/m/a2.mkv', 'Alpha Two', 10, NULL, 2),"
            " ('/m/loose.mkv', 'Loose Drama', 0, 1, 3),"
            " ('/m/b1.mkv', 'Beta One', 12, NULL, 4),"
            " ('   ', 'Blank Path', 12, NULL, 5)");
        dm_.A22D1O1Cao1n1.close();
        window_.libraryFolder = folder_.path() + "/";
        window_.setCommandLine({QStringLiteral("reelvista")});
        window_.player().waits = {0, 0};
    }

    void run(const char* statement) {
        QSqlQuery query(dm_.A22D1O1Cao1n1.database());
        ASSERT_TRUE(query.exec(QString::fromUtf8(statement))) << statement;
    }

    QStandardItem* node(std::initializer_list<int> path) {
        QStandardItem* item = nullptr;
        for (int row : path)
            item = item ? item->child(row) : window_.libraryTree->item(row);
        return item;
    }

    void select(QStandardItem* item) { window_.TreeView_list->setCurrentIndex(item->index()); }

    QTemporaryDir folder_;
    TDM dm_;
    TForm_Main window_{dm_};
};

TEST_F(LibraryTree, ArtistsComeFirstThenTheGenresOwnMovies) {
    window_.UpdateMovielist();
    ASSERT_EQ(window_.libraryTree->rowCount(), 3);
    QStandardItem* drama = node({0});
    EXPECT_EQ(drama->text(), "Drama");
    ASSERT_EQ(drama->rowCount(), 3);
    EXPECT_EQ(drama->child(0)->text(), "Alpha");
    EXPECT_EQ(drama->child(0)->rowCount(), 2);
    EXPECT_EQ(drama->child(1)->text(), "Silent");
    EXPECT_EQ(drama->child(1)->rowCount(), 0);
    EXPECT_EQ(drama->child(2)->text(), "Loose Drama");
    EXPECT_EQ(node({1})->rowCount(), 0);  // a genre without artists or movies

    // Movie indexes run through the tree in load order; genres and artists carry −1.
    EXPECT_EQ(node({0, 0, 0})->data(kMovieIndexRole).toInt(), 0);
    EXPECT_EQ(node({0, 0, 1})->data(kMovieIndexRole).toInt(), 1);
    EXPECT_EQ(node({0, 2})->data(kMovieIndexRole).toInt(), 2);
    EXPECT_EQ(node({2, 0, 0})->data(kMovieIndexRole).toInt(), 3);
    EXPECT_EQ(node({0})->data(kMovieIndexRole).toInt(), -1);
    EXPECT_EQ(node({0, 0})->data(kMovieIndexRole).toInt(), -1);
    EXPECT_EQ(window_.MoviePaths,
              (QStringList{"/m/a1.mkv", "/m/a2.mkv", "/m/loose.mkv", "/m/b1.mkv", "   "}));
    EXPECT_EQ(window_.MovieTitles.at(2), "Loose Drama");
    EXPECT_EQ(window_.statusPanels->text(0), "准备");
    EXPECT_FALSE(window_.libraryBusy);
    EXPECT_FALSE(window_.ProgressBar1->isVisible());
    EXPECT_EQ(window_.statusPanels->width(2), 0);
    EXPECT_FALSE(dm_.A22D1O1Cao1n1.isOpen());
}

TEST_F(LibraryTree, AddingShowsTheLibraryTitleAndTheFullPath) {
    window_.UpdateMovielist();
    select(node({0, 0, 1}));
    ASSERT_TRUE(node({0, 0, 1})->index().isValid());
    ASSERT_EQ(window_.SelectedMovie, 1) << node({0, 0, 1})->text().toStdString();
    window_.Menu_AddListClick();
    window_.Menu_AddListClick();  // the same movie twice gives two rows
    const auto& hidden = window_.playList().hidden();
    EXPECT_EQ(window_.playList().nextListRow(), 3);
    EXPECT_EQ(hidden.cell(1, 1), "Alpha Two");
    EXPECT_EQ(hidden.cell(2, 1), "/m/a2.mkv");
    EXPECT_EQ(hidden.cell(1, 2), "Alpha Two");
    EXPECT_TRUE(window_.player().Stopped);
}

TEST_F(LibraryTree, GenreArtistAndBlankPathsAddNothing) {
    window_.UpdateMovielist();
    for (QStandardItem* item : {node({0}), node({0, 0}), node({2, 0, 1})}) {
        select(item);
        window_.TreeView_listDblClick();
    }
    EXPECT_EQ(window_.playList().nextListRow(), 1);
    EXPECT_TRUE(window_.player().Stopped);
}

TEST_F(LibraryTree, DoubleClickBeforeAnySelectionTakesMovieZeroAndPlaysIt) {
    window_.UpdateMovielist();
    EXPECT_EQ(window_.SelectedMovie, 0);
    window_.TreeView_listDblClick();
    EXPECT_EQ(window_.playList().hidden().cell(2, 1), "/m/a1.mkv");
    EXPECT_FALSE(window_.player().Stopped);
    EXPECT_EQ(window_.player().PlayRow, 1);
    EXPECT_TRUE(window_.player().Timer1.isActive());
}

TEST_F(LibraryTree, EmptyLibraryLoadsNothingAndDoubleClickDoesNothing) {
    TDM emptyDm;
    QTemporaryDir emptyFolder;
    TForm_Main window(emptyDm);
    window.libraryFolder = emptyFolder.path() + "/";
    window.UpdateMovielist();
    EXPECT_EQ(window.libraryTree->rowCount(), 0);
    EXPECT_EQ(window.statusPanels->text(0), "准备");
    window.TreeView_listDblClick();
    EXPECT_EQ(window.playList().nextListRow(), 1);
}

TEST_F(LibraryTree, FailingStatementKeepsWhatWasLoadedAndClearsTheBusyFlag) {
    dm_.A22D1O1Cao1n1.open();
    // The last genre's artists cannot be read: an integer overflow raises an error there.
    run("ALTER TABLE Artist RENAME TO ArtistKept");
    run("CREATE VIEW Artist AS SELECT SwanID, name, YYID FROM ArtistKept "
        "WHERE CASE WHEN YYID = 3 THEN abs(-9223372036854775807 - 1) ELSE 1 END");
    dm_.A22D1O1Cao1n1.close();
    // The error box is closed as soon as it shows.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    closer.start(20);
    window_.UpdateMovielist();
    EXPECT_FALSE(window_.libraryBusy);
    EXPECT_EQ(window_.statusPanels->text(0), "载入...");
    ASSERT_EQ(window_.libraryTree->rowCount(), 3);
    EXPECT_EQ(node({2})->rowCount(), 0);  // the genre whose artists failed
    EXPECT_EQ(window_.MoviePaths, (QStringList{"/m/a1.mkv", "/m/a2.mkv", "/m/loose.mkv"}));
    EXPECT_EQ(window_.MovieTitles.size(), 3);
    EXPECT_FALSE(dm_.A22D1O1Cao1n1.isOpen());
}

TEST(LibraryTreeProgress, RoundsHalvesToEven) {
    using reelvista::library::LibraryTreeLoader;
    EXPECT_EQ(LibraryTreeLoader::percent(1, 200), 0);
    EXPECT_EQ(LibraryTreeLoader::percent(2, 200), 1);
    EXPECT_EQ(LibraryTreeLoader::percent(3, 200), 2);
    EXPECT_EQ(LibraryTreeLoader::percent(200, 200), 100);
    EXPECT_EQ(LibraryTreeLoader::percent(5, 0), 0);
}

}  // namespace

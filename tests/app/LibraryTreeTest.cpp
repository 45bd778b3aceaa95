// The library tree loaded from a real library file, and its add and play actions.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QProgressBar>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <optional>

#include "app/LibraryPane.h"
#include "app/LibraryTreeNode.h"
#include "app/Player.h"
#include "app/StatusPanels.h"
#include "app/TForm_Main.h"
#include "library/LibraryLock.h"
#include "library/TDM.h"
#include "tests/support/ScratchMount.h"
#include "tests/support/TestSupport.h"

using reelvista::app::kMovieIndexRole;
using reelvista::app::LibraryPane;
using reelvista::app::Player;
using reelvista::test::waitUntil;

namespace {

// A window on a small library file in a temporary folder. The members go away in reverse order:
// the window first, then the data module it uses, then the folder with the file. Each test starts
// its own load, so it can change the file or attach listeners before that.
class LibraryTree : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        dm_.setConnectionText(folder_.path() + "/");
        dm_.A22D1O1Cao1n1.open();
        // No CREATE statement comes first: opening the connection on an empty folder already
        // provides the tables. "Empty" has neither artists nor movies, and "Silent" is an artist
        // without movies.
        run("INSERT INTO Genre (YYID, name) VALUES (1, 'Drama'), (2, 'Empty'), (3, 'Music')");
        run("INSERT INTO Artist (SwanID, name, YYID) VALUES (10, 'Alpha', 1), (11, 'Silent', 1),"
            " (12, 'Beta', 3)");
        // A movie hangs under its artist through SwanID, with YYID NULL, or directly under a genre
        // through YYID, with SwanID 0. The last path is only spaces: the movie still gets a node
        // and an index but cannot be added to the play list.
        run("INSERT INTO Movie (FilePath, SongName, SwanID, YYID, Serial) VALUES"
            " ('/m/a1.mkv', 'Alpha One', 10, NULL, 1),"
            " ('/m/a2.mkv', 'Alpha Two', 10, NULL, 2),"
            " ('/m/loose.mkv', 'Loose Drama', 0, 1, 3),"
            " ('/m/b1.mkv', 'Beta One', 12, NULL, 4),"
            " ('   ', 'Blank Path', 12, NULL, 5)");
        dm_.A22D1O1Cao1n1.close();
        window_.setLibraryFolder(folder_.path() + "/");
        window_.setCommandLine({QStringLiteral("reelvista")});
        player().setWaits({0, 0});
    }

    LibraryPane& pane() { return *window_.findChild<LibraryPane*>(); }
    // Loads the tree and waits for the load to end.
    void load() {
        // The call returns while the worker still reads, with the busy flag already set, so the
        // wait below cannot end before the load has begun.
        pane().UpdateMovielist();
        ASSERT_TRUE(waitUntil([&] { return !pane().libraryBusy(); }));
    }
    Player& player() { return *window_.findChild<Player*>(); }
    // Asks the view for its model, so it holds only while the view shows a QStandardItemModel; any
    // other kind would give a null pointer here.
    QStandardItemModel& tree() { return *qobject_cast<QStandardItemModel*>(treeView()->model()); }
    QTreeView* treeView() { return window_.findChild<QTreeView*>("TreeView_list"); }
    QString status(int panel) {
        return window_.findChild<reelvista::app::StatusPanels*>()->text(panel);
    }
    // Runs the action as choosing it in the menu would. A disabled action ignores trigger(), and
    // the name must exist in the window.
    void trigger(const char* name) { window_.findChild<QAction*>(name)->trigger(); }

    void run(const char* statement) {
        QSqlQuery query(dm_.A22D1O1Cao1n1.database());
        ASSERT_TRUE(query.exec(QString::fromUtf8(statement))) << statement;
    }

    // Follows row numbers down from the top: {0, 0, 1} is Drama, then Alpha, then "Alpha Two".
    // Each row on the path must exist; an empty path gives null.
    QStandardItem* node(std::initializer_list<int> path) {
        QStandardItem* item = nullptr;
        for (int row : path)
            item = item ? item->child(row) : tree().item(row);
        return item;
    }

    void select(QStandardItem* item) { treeView()->setCurrentIndex(item->index()); }

    QTemporaryDir folder_;
    TDM dm_;
    TForm_Main window_{dm_};
};

TEST_F(LibraryTree, ArtistsComeFirstThenTheGenresOwnMovies) {
    load();
    ASSERT_EQ(tree().rowCount(), 3);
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
    // "Silent" and "Empty" use up no index, so "Beta One" follows "Loose Drama" directly, 3 after
    // 2.
    EXPECT_EQ(node({2, 0, 0})->data(kMovieIndexRole).toInt(), 3);
    EXPECT_EQ(node({0})->data(kMovieIndexRole).toInt(), -1);
    EXPECT_EQ(node({0, 0})->data(kMovieIndexRole).toInt(), -1);
    // A movie's index is its position in this list and in the titles. The blank path therefore
    // keeps its place, spaces included; dropping it would shift the movies after it.
    EXPECT_EQ(pane().moviePaths(),
              (QStringList{"/m/a1.mkv", "/m/a2.mkv", "/m/loose.mkv", "/m/b1.mkv", "   "}));
    EXPECT_EQ(pane().movieTitles().at(2), "Loose Drama");
    EXPECT_EQ(status(0), "准备");
    EXPECT_FALSE(pane().libraryBusy());
    EXPECT_FALSE(window_.findChild<QProgressBar*>("ProgressBar1")->isVisible());
    EXPECT_EQ(window_.findChild<reelvista::app::StatusPanels*>()->width(2), 0);
    // The load opens the connection for itself and leaves it closed.
    EXPECT_FALSE(dm_.A22D1O1Cao1n1.isOpen());
}

TEST_F(LibraryTree, AddingShowsTheLibraryTitleAndTheFullPath) {
    load();
    select(node({0, 0, 1}));
    ASSERT_TRUE(node({0, 0, 1})->index().isValid());
    ASSERT_EQ(pane().selectedMovie(), 1) << node({0, 0, 1})->text().toStdString();
    trigger("Menu_AddList");
    trigger("Menu_AddList");  // the same movie twice gives two rows
    // Cells are addressed column first, then row: cell(2, 1) is the path in row 1, and cell(1, 2)
    // the title in row 2. Rows of songs start at 1, so the next free row after two additions is 3.
    const auto& hidden = pane().playList().hidden();
    EXPECT_EQ(pane().playList().nextListRow(), 3);
    EXPECT_EQ(hidden.cell(1, 1), "Alpha Two");
    EXPECT_EQ(hidden.cell(2, 1), "/m/a2.mkv");
    EXPECT_EQ(hidden.cell(1, 2), "Alpha Two");
    EXPECT_TRUE(player().Stopped());
}

TEST_F(LibraryTree, GenreArtistAndBlankPathsAddNothing) {
    load();
    // The genre and the artist carry index -1. The third node is "Blank Path", which has the valid
    // index 4 and is turned away for its path.
    for (QStandardItem* item : {node({0}), node({0, 0}), node({2, 0, 1})}) {
        select(item);
        trigger("Menu_PlayNow");
    }
    // 1 is the next free row of an empty play list.
    EXPECT_EQ(pane().playList().nextListRow(), 1);
    EXPECT_TRUE(player().Stopped());
}

TEST_F(LibraryTree, DoubleClickBeforeAnySelectionTakesMovieZeroAndPlaysIt) {
    load();
    // With nothing selected the pane answers 0, not the -1 of a genre, so the play action takes
    // "/m/a1.mkv".
    EXPECT_EQ(pane().selectedMovie(), 0);
    trigger("Menu_PlayNow");
    EXPECT_EQ(pane().playList().hidden().cell(2, 1), "/m/a1.mkv");
    EXPECT_FALSE(player().Stopped());
    EXPECT_EQ(player().PlayRow(), 1);
    // Read right after the trigger, with no wait in between: the row is already chosen while the
    // switch to it is still pending.
    EXPECT_EQ(player().state(), Player::State::SwitchPending);
}

TEST_F(LibraryTree, EmptyLibraryLoadsNothingAndDoubleClickDoesNothing) {
    TDM emptyDm;
    QTemporaryDir emptyFolder;
    // Declared after the data module and the folder so that it is destroyed before them. It is
    // separate from the fixture's window, whose library has movies.
    TForm_Main window(emptyDm);
    window.setLibraryFolder(emptyFolder.path() + "/");
    auto* pane = window.findChild<LibraryPane*>();
    pane->UpdateMovielist();
    ASSERT_TRUE(waitUntil([&] { return !pane->libraryBusy(); }));
    EXPECT_EQ(window.findChild<QTreeView*>("TreeView_list")->model()->rowCount(), 0);
    EXPECT_EQ(window.findChild<reelvista::app::StatusPanels*>()->text(0), "准备");
    // The selected movie is 0 here too, but the library has no movie 0, so nothing may be added.
    window.findChild<QAction*>("Menu_PlayNow")->trigger();
    EXPECT_EQ(pane->playList().nextListRow(), 1);
}

TEST_F(LibraryTree, FailingStatementKeepsWhatWasLoadedAndClearsTheBusyFlag) {
    dm_.A22D1O1Cao1n1.open();
    // The last genre's artists cannot be read: an integer overflow raises an error there.
    run("ALTER TABLE Artist RENAME TO ArtistKept");
    // A view under the old table name lets the load's own statement fail part way. SQLite's abs()
    // raises an integer overflow for the smallest 64-bit integer, which is written as a
    // subtraction because 9223372036854775808 alone does not fit an integer. For other genres the
    // CASE gives 1, which keeps the row.
    run("CREATE VIEW Artist AS SELECT SwanID, name, YYID FROM ArtistKept "
        "WHERE CASE WHEN YYID = 3 THEN abs(-9223372036854775807 - 1) ELSE 1 END");
    dm_.A22D1O1Cao1n1.close();
    load();
    EXPECT_FALSE(pane().libraryBusy());
    // The load ends; the box says what went wrong.
    EXPECT_EQ(status(0), "准备");
    // The box can be found here although nobody has answered it, so showing it does not hold up
    // the end of the load.
    auto* box = window_.findChild<QMessageBox*>("LibraryErrorBox");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains("overflow")) << box->text().toStdString();
    box->close();
    ASSERT_EQ(tree().rowCount(), 3);
    EXPECT_EQ(node({2})->rowCount(), 0);  // the genre whose artists failed
    // The movies of the first genre stay. "Beta One" and "Blank Path" belong to the artist that
    // could not be read, so they are missing from the paths and the titles alike.
    EXPECT_EQ(pane().moviePaths(), (QStringList{"/m/a1.mkv", "/m/a2.mkv", "/m/loose.mkv"}));
    EXPECT_EQ(pane().movieTitles().size(), 3);
    EXPECT_FALSE(dm_.A22D1O1Cao1n1.isOpen());
}

TEST_F(LibraryTree, GenresAndArtistsOpenOnDoubleClickAndMoviesPlay) {
    // The mouse events below need real positions, and those exist only once the window is laid out
    // on screen.
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    load();
    QTreeView* view = treeView();
    const QModelIndex drama = node({0})->index();
    EXPECT_FALSE(view->isExpanded(drama));
    // The signal alone, without a mouse: activating a genre must not put anything into the play
    // list.
    emit view->activated(drama);
    EXPECT_EQ(pane().playList().nextListRow(), 1);
    select(node({0, 0}));
    const QModelIndex alpha = node({0, 0})->index();
    // An artist under a collapsed genre has no rectangle to click on.
    view->expand(drama);
    ASSERT_TRUE(waitUntil([&] { return view->visualRect(alpha).isValid(); }));
    // A real double click: press, release, then the double-click press and its release.
    const QPoint at = view->visualRect(alpha).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(view->isExpanded(alpha));
    // Still the empty list: opening an artist does not add its movies.
    EXPECT_EQ(pane().playList().nextListRow(), 1);
    // A real double click on a movie adds it once and plays it.
    const QPoint second = view->visualRect(node({0, 0, 1})->index()).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, second);
    // 2 and not 3: the whole series of clicks counts as one activation.
    EXPECT_EQ(pane().playList().nextListRow(), 2);
    EXPECT_EQ(pane().playList().hidden().cell(2, 1), "/m/a2.mkv");
    EXPECT_FALSE(player().Stopped());
}

// Keyboard only: the arrows move in the tree, Enter on a movie does what its double click
// does, Enter on a genre plays nothing.
TEST_F(LibraryTree, EnterOnAMovieAddsAndPlaysIt) {
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    load();
    QTreeView* view = treeView();
    view->setFocus();
    select(node({0}));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(pane().playList().nextListRow(), 1);
    // The Down key moves through visible rows only, so the movies must be unfolded before it can
    // reach "Alpha Two".
    view->expandAll();
    select(node({0, 0, 0}));
    QTest::keyClick(view, Qt::Key_Down);  // to "Alpha Two"
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(pane().playList().nextListRow(), 2);
    EXPECT_EQ(pane().playList().hidden().cell(1, 1), "Alpha Two");
    EXPECT_FALSE(player().Stopped());
}

// The bar moves forward as the nodes go into the tree, and ends hidden.
TEST_F(LibraryTree, ProgressMovesForwardAndTheBarEndsHidden) {
    auto* bar = window_.findChild<QProgressBar*>("ProgressBar1");
    QList<int> values;
    // Connected before the load so that the first values are caught too. The signal comes only
    // when the value changes, so a bar set back during the load would show up as a drop in this
    // list.
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) { values << value; });
    load();
    ASSERT_FALSE(values.isEmpty());
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    // The bar is hidden with its value left at 100; setting it back to 0 at the end would break
    // this check and the sorted one.
    EXPECT_EQ(values.last(), 100);
    EXPECT_FALSE(bar->isVisible());
}

// A load runs on the worker: the window answers at once, refuses to close and ignores a
// second load until the first has ended; then it closes.
TEST_F(LibraryTree, CloseAndASecondLoadAreRefusedWhileTheTreeLoads) {
    window_.show();
    QList<reelvista::library::LibraryLock::State> states;
    // The lock's changes are recorded from before the first load, so a second load would leave
    // another Loading and Idle pair in the list.
    QObject::connect(&dm_.lock, &reelvista::library::LibraryLock::changed,
                     [&](reelvista::library::LibraryLock::State state) { states << state; });
    pane().UpdateMovielist();
    // No event loop has run since the call, so the busy flag and the status text are set before it
    // returns.
    EXPECT_TRUE(pane().libraryBusy());
    EXPECT_EQ(status(0), "载入...");
    // close() returns false when the window refuses the close event, and the window stays open.
    EXPECT_FALSE(window_.close());
    EXPECT_TRUE(window_.isVisible());
    const int rowsBefore = tree().rowCount();
    pane().UpdateMovielist();  // ignored
    ASSERT_TRUE(waitUntil([&] { return !pane().libraryBusy(); }));
    EXPECT_GE(rowsBefore, 0);
    // Three genres and five movies: the ignored call neither doubled the tree nor left it half
    // filled.
    EXPECT_EQ(tree().rowCount(), 3);
    EXPECT_EQ(pane().moviePaths().size(), 5);
    // One load, not two.
    EXPECT_EQ(states, (QList<reelvista::library::LibraryLock::State>{
                          reelvista::library::LibraryLock::State::Loading,
                          reelvista::library::LibraryLock::State::Idle}));
    EXPECT_TRUE(window_.close());
}

// The library folder cannot be written at the first start: one box says what is wrong and
// what to do, in Chinese, and the status does not stay at loading.
TEST(LibraryTreeFirstStart, AReadOnlyLibraryFolderGivesOneBoxAndAStatusThatEnds) {
    QTemporaryDir folder;
    // A disk mounted read-only refuses writes even from root, which permission bits on the folder
    // would not. It is mounted before the data module and the window exist, so it also outlasts
    // them when the test ends.
    reelvista::test::ScratchMount disk(folder.path(), 1 << 20);
    ASSERT_TRUE(disk.mounted()) << "cannot mount a scratch disk: " << disk.error();
    ASSERT_TRUE(disk.makeReadOnly()) << disk.error();
    TDM dm;
    TForm_Main window(dm);
    window.setCommandLine({QStringLiteral("reelvista")});
    window.setLibraryFolder(folder.path() + "/");
    auto* pane = window.findChild<LibraryPane*>();
    const QString problem =
        QStringLiteral("文件夹 %1 不能写入，电影数据库和设置无法保存。\n请让这个文件夹可以写入。")
            .arg(folder.path());
    // The problem is handed over before the window is shown, so it is known by the time the first
    // load fails on the same folder.
    pane->setUserFolderProblem(problem);
    window.show();
    ASSERT_TRUE(waitUntil(
        [&] { return window.findChild<reelvista::app::StatusPanels*>()->text(0) == "准备"; }));
    // Leaves time for a second box to turn up late, for instance from the failed load; counting at
    // once could miss it.
    reelvista::test::processEventsFor(std::chrono::milliseconds(100));
    EXPECT_FALSE(pane->libraryBusy());
    const QList<QMessageBox*> boxes = window.findChildren<QMessageBox*>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first()->objectName(), "UserFolderBox");
    EXPECT_EQ(boxes.first()->text(), problem);
    // "unable" is how SQLite's own message for a database it cannot open begins; the user must not
    // get that text.
    EXPECT_FALSE(boxes.first()->text().contains(QLatin1String("unable"))) << "no English text";
    boxes.first()->close();
    EXPECT_TRUE(window.close());
}

}  // namespace

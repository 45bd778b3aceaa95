// The library built the way a user builds it: from the main window's file menu, through the
// builder window's buttons and its folder dialog, back to the main window's tree, and then
// the program closed.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>

#include "app/LibraryPane.h"
#include "app/StatusPanels.h"
#include "app/TForm_Main.h"
#include "builder/BuildMessages.h"
#include "builder/BuilderLauncher.h"
#include "builder/TForm_Auto.h"
#include "library/TDM.h"
#include "tests/builder/FolderTree.h"
#include "tests/support/TestSupport.h"

using reelvista::app::LibraryPane;
using reelvista::builder::TForm_Auto;
using reelvista::test::waitUntil;

namespace {

// Each test drives a real main window over a library in a temporary folder. Work that finishes
// later is awaited with waitUntil, while what must hold as soon as a call returns is checked
// without a wait.
class BuildFromTheMenu : public ::testing::Test {
  protected:
    // The library folder and the command line are set before show(), because showing the window
    // starts the first load. A failed assertion here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(libraryFolder_.isValid());
        window_.setLibraryFolder(libraryFolder_.path() + "/");
        window_.setCommandLine({QStringLiteral("reelvista")});
        window_.show();
        // The first load after the show: an empty library.
        ASSERT_TRUE(waitUntil([&] { return status() == "准备" && !pane().libraryBusy(); }));
    }
    // Runs even when a test stopped halfway, so a builder window may still be open. The build is
    // cancelled first and FormCloseQuery() polled until it agrees, since closing is only attempted
    // once the window would accept it.
    void TearDown() override {
        if (TForm_Auto* builder = reelvista::builder::openedBuilderWindow()) {
            builder->cancelBuild();
            waitUntil([&] { return builder->FormCloseQuery(); });
            builder->close();
        }
    }

    // The result is dereferenced unchecked, so the window must already have made its pane when
    // this is called.
    LibraryPane& pane() { return *window_.findChild<LibraryPane*>(); }
    QString status() { return window_.findChild<reelvista::app::StatusPanels*>()->text(0); }
    QStandardItemModel& tree() {
        return *qobject_cast<QStandardItemModel*>(
            window_.findChild<QTreeView*>("TreeView_list")->model());
    }
    // Reads only the top-level rows, in the model's order; sort the result before comparing
    // several names.
    QStringList genresInTree() {
        QStringList names;
        for (int row = 0; row < tree().rowCount(); ++row)
            names << tree().item(row)->text();
        return names;
    }

    // 文件 → 建立电影数据库 → 增加文件夹 (the folder dialog) → 开始 → the finished message
    // → 返回.
    void buildFromTheMenu(const QString& mainFolder) {
        window_.findChild<QAction*>("Menu_Moviedatabase")->trigger();
        TForm_Auto* builder = reelvista::builder::openedBuilderWindow();
        ASSERT_NE(builder, nullptr);
        ASSERT_TRUE(waitUntil([&] { return builder->isVisible(); }));

        builder->Button_ADDdir->click();
        // click() has to return while the dialog is open, as the dialog is looked up by name
        // straight afterwards and then driven from here.
        auto* dialog = builder->findChild<QFileDialog*>("FolderDialog");
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
        EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir::homePath());
        dialog->selectFile(mainFolder);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        // The call is direct within one thread, which is why the list can be checked without
        // waiting.
        QMetaObject::invokeMethod(dialog, "accept");
        ASSERT_EQ(builder->ListBox0->count(), 1);
        EXPECT_EQ(builder->ListBox0->item(0)->text(), mainFolder);

        builder->Button_Make->click();
        EXPECT_FALSE(builder->Button_Make->isEnabled());
        // The main window refuses to close while the build runs.
        EXPECT_TRUE(pane().libraryBusy());
        EXPECT_FALSE(window_.close());
        // The button was just seen disabled, so its return together with the finished text marks
        // the end of this build.
        ASSERT_TRUE(waitUntil(
            [&] {
                return builder->Button_Make->isEnabled() &&
                       builder->Lab_infor->text() == reelvista::builder::messages::kFinished;
            },
            std::chrono::seconds(60)));
        // The rows get a wait of their own, so the table need not be filled at the moment the
        // message appears.
        ASSERT_TRUE(waitUntil([&] { return builder->DBGrid1->model()->rowCount() > 0; }));
        // The tree is still to be loaded from the new library.
        EXPECT_TRUE(pane().libraryBusy());
        EXPECT_FALSE(window_.close());

        // QPointer turns null when the window is deleted, so the wait proves destruction and not
        // just hiding. The builder must not be touched after it.
        QPointer<TForm_Auto> closing(builder);
        builder->Bnt_Close->click();
        ASSERT_TRUE(waitUntil([&] { return closing.isNull(); }));
    }

    // Members are destroyed in reverse order: the window goes first, while the TDM it was given
    // and the folder still exist.
    QTemporaryDir libraryFolder_;
    TDM dm_;
    TForm_Main window_{dm_};
};

// The folder directly under the chosen one is the genre. Solo.mkv lies in Drama itself, with no
// folder between, and still counts, so two genres hold three films.
TEST_F(BuildFromTheMenu, TheTreeShowsTheNewLibraryAndTheWindowClosesAfterward) {
    reelvista::test::FolderTree movies;
    movies.make({"Movies/Drama/Bond/Skyfall.mkv", "Movies/Drama/Solo.mkv",
                 "Movies/Comedy/Chaplin/Modern Times.avi"});
    buildFromTheMenu(movies.path("Movies"));

    ASSERT_TRUE(waitUntil([&] { return !pane().libraryBusy(); }));
    QStringList genres = genresInTree();
    genres.sort();
    EXPECT_EQ(genres, (QStringList{"Comedy", "Drama"}));
    EXPECT_EQ(pane().moviePaths().size(), 3);
    EXPECT_TRUE(pane().movieTitles().contains("Skyfall"));
    EXPECT_EQ(status(), "准备");

    // A second build after that works too.
    movies.make({"More/Music/Band/Live.mkv"});
    // The new build replaces the old library: Comedy, Drama and their three films are gone,
    // leaving Music with Live.
    buildFromTheMenu(movies.path("More"));
    ASSERT_TRUE(waitUntil([&] { return !pane().libraryBusy(); }));
    EXPECT_EQ(genresInTree(), QStringList{"Music"});
    EXPECT_EQ(pane().movieTitles(), QStringList{"Live"});

    EXPECT_TRUE(window_.close());
    EXPECT_FALSE(window_.isVisible());
}

TEST_F(BuildFromTheMenu, TheMenuDoesNothingWhileABuilderWindowIsOpenOrTheLibraryIsBusy) {
    QAction* menu = window_.findChild<QAction*>("Menu_Moviedatabase");
    menu->trigger();
    TForm_Auto* builder = reelvista::builder::openedBuilderWindow();
    ASSERT_NE(builder, nullptr);
    menu->trigger();
    EXPECT_EQ(window_.findChildren<TForm_Auto*>().size(), 1);
    // The deletion is awaited because the last part expects openedBuilderWindow() to be null,
    // which an old window still closing would spoil.
    QPointer<TForm_Auto> closing(builder);
    builder->close();
    ASSERT_TRUE(waitUntil([&] { return closing.isNull(); }));

    // The load is under way as soon as UpdateMovielist() returns, so the menu is triggered in the
    // middle of it.
    pane().UpdateMovielist();
    ASSERT_TRUE(pane().libraryBusy());
    menu->trigger();
    EXPECT_EQ(reelvista::builder::openedBuilderWindow(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return !pane().libraryBusy(); }));
}

// A close that cannot be refused stops a running build, and the window then closes.
TEST_F(BuildFromTheMenu, ShutDownStopsABuildAndTheWindowCloses) {
    // Ten genres of 100 folders give 1000 films, enough work for the build to be still running
    // when the close is tried. buildFromTheMenu() does not fit here, as it waits for the end.
    reelvista::test::FolderTree movies;
    QStringList folders;
    for (int g = 0; g < 10; ++g)
        for (int a = 0; a < 100; ++a)
            folders << QStringLiteral("Movies/G%1/A%2/m.mkv").arg(g).arg(a);
    movies.make(folders);
    window_.findChild<QAction*>("Menu_Moviedatabase")->trigger();
    TForm_Auto* builder = reelvista::builder::openedBuilderWindow();
    ASSERT_NE(builder, nullptr);
    builder->Button_ADDdir->click();
    auto* dialog = builder->findChild<QFileDialog*>("FolderDialog");
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(movies.path("Movies"));
    QMetaObject::invokeMethod(dialog, "accept");
    builder->Button_Make->click();
    // The first entry in the list shows that the build has really begun before the close is tried.
    ASSERT_TRUE(waitUntil([&] { return builder->ListBox1a->count() > 0; }));
    EXPECT_FALSE(window_.close());

    // No wait follows, so shutDown() must itself return only when the worker is idle and the pane
    // no longer busy.
    pane().shutDown();
    EXPECT_TRUE(dm_.worker.idle());
    EXPECT_FALSE(pane().libraryBusy());
    EXPECT_TRUE(window_.close());
}

}  // namespace

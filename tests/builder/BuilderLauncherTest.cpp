/*
 * Calls openBuilderWindow as a main window would, with a TDM and a temporary folder in place of
 * the user's own folders. The fixture redirects the environment and the database file before a
 * test can launch anything. launch() hands back the opened window or null when opening is refused,
 * and builderWindows() searches the application's widgets to tell whether a window still exists.
 * One test follows a window from opening to destruction; the other holds the library lock so that
 * nothing may open.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "builder/BuilderLauncher.h"
#include "builder/TForm_Auto.h"
#include "library/LibraryFiles.h"
#include "library/TDM.h"
#include "tests/platform/ScopedEnvironment.h"
#include "tests/support/TestSupport.h"

namespace reelvista::builder {
namespace {

// The launcher as the main window calls it, with the user's folders in a temporary folder.
class BuilderLauncherTest : public ::testing::Test {
  protected:
    BuilderLauncherTest() {
        environment_.set("XDG_CONFIG_HOME", home_.filePath("config").toUtf8());
        environment_.set("XDG_DATA_HOME", home_.filePath("data").toUtf8());
        dm_.A22D1O1Cao1n1.setDatabaseFile(home_.filePath(library::DBFileName));
    }

    TForm_Auto* launch() {
        return openBuilderWindow(&mainWindow_, dm_, [this] { ++reloads_; });
    }

    static QList<TForm_Auto*> builderWindows() {
        QList<TForm_Auto*> windows;
        for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* window = qobject_cast<TForm_Auto*>(widget))
                windows.append(window);
        }
        return windows;
    }

    // Declared first and so destroyed last: the members below refer to files inside it until they
    // are gone.
    QTemporaryDir home_;
    test::ScopedEnvironment environment_;
    TDM dm_;
    QWidget mainWindow_;
    int reloads_ = 0;
};

TEST_F(BuilderLauncherTest, OneWindowModalWindowAtATimeDestroyedWhenItCloses) {
    mainWindow_.show();
    TForm_Auto* window = launch();
    ASSERT_NE(window, nullptr);
    // Opened without waiting for it to close.
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowModality(), Qt::WindowModal);
    EXPECT_EQ(window->parentWidget(), &mainWindow_);
    EXPECT_EQ(openedBuilderWindow(), window);
    EXPECT_EQ(launch(), nullptr);
    // Waits for the timer and the worker to come to rest; checked earlier, the desktop entry could
    // be absent merely because the start-up work had not run.
    ASSERT_TRUE(test::waitUntil([&] { return !window->Timer1->isActive() && dm_.worker.idle(); }));
    // A program run from its build tree leaves no desktop entry that would point into it.
    EXPECT_FALSE(QFile::exists(home_.filePath("data/applications/reelvista.desktop")));
    window->close();
    ASSERT_TRUE(test::waitUntil([&] { return builderWindows().isEmpty(); }));
    EXPECT_EQ(openedBuilderWindow(), nullptr);
    EXPECT_EQ(reloads_, 0);
    EXPECT_FALSE(dm_.A22D1O1Cao1n1.isOpen());
}

TEST_F(BuilderLauncherTest, NothingOpensWhileTheLibraryIsBusy) {
    ASSERT_TRUE(dm_.lock.tryBeginLoad());
    EXPECT_EQ(launch(), nullptr);
    EXPECT_TRUE(builderWindows().isEmpty());
    dm_.lock.endLoad();
}

}  // namespace
}  // namespace reelvista::builder

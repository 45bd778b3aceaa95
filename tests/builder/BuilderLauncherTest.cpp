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

    bool launch() {
        return openBuilderWindow(&mainWindow_, dm_, libraryBusy_, [this] { ++reloads_; });
    }

    static QList<TForm_Auto*> builderWindows() {
        QList<TForm_Auto*> windows;
        for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* window = qobject_cast<TForm_Auto*>(widget))
                windows.append(window);
        }
        return windows;
    }

    QTemporaryDir home_;
    test::ScopedEnvironment environment_;
    TDM dm_;
    QWidget mainWindow_;
    bool libraryBusy_ = false;
    int reloads_ = 0;
};

TEST_F(BuilderLauncherTest, OneModalWindowAtATimeDestroyedWhenItCloses) {
    bool secondOpened = true;
    bool wasModal = false;
    QTimer::singleShot(0, [&] {
        TForm_Auto* window = qobject_cast<TForm_Auto*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        wasModal = window->isModal() && window->parentWidget() == &mainWindow_;
        secondOpened = launch();
        // The associations go to the user's folders only.
        EXPECT_TRUE(test::waitUntil(
            [&] { return QFile::exists(home_.filePath("data/applications/reelvista.desktop")); }));
        window->close();
    });
    EXPECT_TRUE(launch());
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(secondOpened);
    EXPECT_TRUE(builderWindows().isEmpty());
    EXPECT_TRUE(QFile::exists(home_.filePath("config/Reelvista/registry.ini")));
    EXPECT_TRUE(QFile::exists(home_.filePath("config/mimeapps.list")));
    EXPECT_EQ(reloads_, 0);
    EXPECT_FALSE(dm_.A22D1O1Cao1n1.isOpen());
}

TEST_F(BuilderLauncherTest, NothingOpensWhileTheLibraryIsBusy) {
    libraryBusy_ = true;
    EXPECT_FALSE(launch());
    EXPECT_TRUE(builderWindows().isEmpty());
}

}  // namespace
}  // namespace reelvista::builder

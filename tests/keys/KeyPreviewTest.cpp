// Key strokes typed into real windows, the way the main window and its full-screen video see
// them.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include "keys/KeyDispatch.h"
#include "keys/KeyPreview.h"
#include "tests/keys/KeyActionNames.h"
#include "tests/support/TestSupport.h"

namespace reelvista::keys {
namespace {

// Types into a window handle and watches who gets the key. preview_ first asks whether the window
// is one of its own, then hands the stroke to handle(); a stroke that handle() does not consume
// goes on to the focused line edit. Tests therefore read ran_ and state_ for keys that were taken
// and the edit's text for keys that were let through.
class KeyPreviewTest : public ::testing::Test {
  protected:
    // Binds both named keys (F6, F10, Delete) and characters (+, t), then waits until the window
    // is exposed and grid_ has the focus. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        KeyMap keys;
        keys[KeyFunction::PlayPause] = KeyNameToCode("F6");
        keys[KeyFunction::KaraokeChannel] = KeyNameToCode("F10");
        keys[KeyFunction::VolumeUp] = KeyNameToCode("+");
        keys[KeyFunction::ExitProgram] = KeyNameToCode("Delete");
        keys[KeyFunction::ListUp] = KeyNameToCode("t");
        dispatch_.setKeyMap(keys);

        grid_ = new QLineEdit(&window_);
        other_ = new QLineEdit(&window_);
        auto* layout = new QVBoxLayout(&window_);
        layout->addWidget(grid_);
        layout->addWidget(other_);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        window_.activateWindow();
        grid_->setFocus();
        // Focus arrives through the event loop, after setFocus returns. Typing earlier would send
        // keys nowhere, and handle() would report the grid as not focused.
        ASSERT_TRUE(test::waitUntil([&] { return grid_->hasFocus(); }));
    }

    // Plays the main window's part: routes the stroke with the current state, records what was
    // asked for and stores the new volume or channel, so the next stroke starts from it.
    bool handle(const KeyStroke& stroke) {
        const KeyRoute route = dispatch_.route(stroke, state_, grid_->hasFocus());
        // Volume commands stay out of ran_; tests see them through state_.volume instead.
        if (route.window.consumed() && route.window.command != KeyCommand::VolumeUp &&
            route.window.command != KeyCommand::VolumeDown)
            ran_ << commandName(route.window);
        if (route.window.command == KeyCommand::VolumeUp)
            state_.volume = route.window.volume;
        if (route.window.command == KeyCommand::KaraokeChannel)
            state_.channel = route.window.channel;
        if (!gridName(route.grid).isEmpty())
            ran_ << gridName(route.grid);
        // True stops the key here; false lets the focused control have it.
        return route.consumed();
    }

    QWidget window_;
    QLineEdit* grid_ = nullptr;
    QLineEdit* other_ = nullptr;
    QWidget video_;
    KeyDispatch dispatch_;
    // Starts on channel "S" with volume 1000; one step up makes it 2000.
    PlayerKeyState state_{QStringLiteral("S"), 1000};
    QStringList ran_;
    // The handles are looked up at each key, because a widget has no window handle before it is
    // first shown and video_ is shown by one test only. Declared last, preview_ is destroyed
    // first, while the members its callbacks use still exist.
    KeyPreview preview_{[this](QWindow* window) {
                            return window == window_.windowHandle() ||
                                   window == video_.windowHandle();
                        },
                        [this](const KeyStroke& stroke) { return handle(stroke); }};
};

TEST_F(KeyPreviewTest, TheWindowTakesItsKeysBeforeTheFocusedControl) {
    QTest::keyClick(window_.windowHandle(), Qt::Key_F6);
    QTest::keyClick(window_.windowHandle(), Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(window_.windowHandle(), Qt::Key_F10);
    // The second press starts from the channel the first one stored, which is why the answers are
    // 2 and then 3, ending on "R".
    QTest::keyClick(window_.windowHandle(), Qt::Key_F10);
    EXPECT_EQ(ran_, (QStringList{"PlayPause", "KaraokeChannel 2", "KaraokeChannel 3"}));
    EXPECT_EQ(state_.volume, 2000);
    EXPECT_EQ(state_.channel, "R");
    EXPECT_EQ(grid_->text(), "");
}

TEST_F(KeyPreviewTest, KeysTheWindowLeavesReachTheFocusedControl) {
    grid_->setText(QStringLiteral("ab"));
    // Z is bound to nothing. The capital T below is not the bound character either, since ListUp
    // holds the small t, so both are typed after "ab".
    QTest::keyClick(window_.windowHandle(), Qt::Key_Z);
    // QTest types the lower-case letter whatever is held.
    QTest::sendKeyEvent(QTest::Click, window_.windowHandle(), Qt::Key_T, QStringLiteral("T"),
                        Qt::ShiftModifier);
    EXPECT_EQ(grid_->text(), "abzT");
    EXPECT_TRUE(ran_.isEmpty());
}

TEST_F(KeyPreviewTest, TheGridsOwnKeysWorkOnlyWhileItHasTheFocus) {
    QTest::keyClick(window_.windowHandle(), Qt::Key_T);
    EXPECT_EQ(ran_, QStringList{"MoveUp"});
    EXPECT_EQ(grid_->text(), "");

    // With the focus on other_, route() is told the grid is not focused, so the same t is typed as
    // text and ran_ keeps just its earlier entry.
    other_->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return other_->hasFocus(); }));
    QTest::keyClick(window_.windowHandle(), Qt::Key_T);
    EXPECT_EQ(ran_, QStringList{"MoveUp"});
    EXPECT_EQ(other_->text(), "t");
}

TEST_F(KeyPreviewTest, DeleteBoundToExitNeverReachesTheGrid) {
    grid_->setText(QStringLiteral("abc"));
    // setText leaves the cursor at the end, where Delete would change nothing. From position 0 a
    // Delete that slipped through would leave "bc" and be noticed.
    grid_->setCursorPosition(0);
    QTest::keyClick(window_.windowHandle(), Qt::Key_Delete);
    EXPECT_EQ(ran_, QStringList{"ExitProgram"});
    EXPECT_EQ(grid_->text(), "abc");
}

TEST_F(KeyPreviewTest, KeysWorkWhileTheVideoIsFullScreen) {
    video_.showFullScreen();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&video_));
    ASSERT_TRUE(video_.windowHandle()->windowStates().testFlag(Qt::WindowFullScreen));
    QTest::keyClick(video_.windowHandle(), Qt::Key_F6);
    // Ctrl+U is not in the key map set up above, yet it raises the volume from 1000 to 2000.
    QTest::keyClick(video_.windowHandle(), Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(ran_, QStringList{"PlayPause"});
    EXPECT_EQ(state_.volume, 2000);
}

TEST_F(KeyPreviewTest, AnotherWindowKeepsItsKeys) {
    // The dialog is a child of window_ but has a window handle of its own, so the first callback
    // answers false and handle() is not called, even for the bound + and F6.
    QDialog dialog(&window_);
    auto* edit = new QLineEdit(&dialog);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    edit->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return edit->hasFocus(); }));
    QTest::keyClick(dialog.windowHandle(), Qt::Key_Plus);
    QTest::keyClick(dialog.windowHandle(), Qt::Key_F6);
    EXPECT_TRUE(ran_.isEmpty());
    EXPECT_EQ(edit->text(), "+");
}

}  // namespace
}  // namespace reelvista::keys

// The main window with the real graph: a file with several audio streams plays, the user
// pauses it and chooses another stream from the sound menu and with the channel key. The
// window must go on answering (its timers run, it repaints), play must resume with the chosen
// stream, and the window must close.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <ostream>

#include "app/LibraryPane.h"
#include "app/Player.h"
#include "app/RemoteControl.h"
#include "app/StatusPanels.h"
#include "app/TForm_Main.h"
#include "library/TDM.h"
#include "playback/GstMediaGraph.h"
#include "tests/support/HangGuard.h"
#include "tests/support/KeyMapFolder.h"
#include "tests/support/TestSupport.h"

using reelvista::app::Player;
using reelvista::test::existingFixture;
using reelvista::test::HangGuard;
using reelvista::test::processEventsFor;
using reelvista::test::waitUntil;
using namespace std::chrono_literals;

namespace {

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
  public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

struct Case {
    const char* file;
    // current-audio after "#2" from the menu and two presses of the channel key (items 2 and
    // 3: a file with two streams has no third to switch to).
    int streamAfterKeys;
};
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.file;
}

class PausedStreamChoiceWindow : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(libraryFolder_.isValid());
        ASSERT_TRUE(keyFolder_.isValid());
        window_.setLibraryFolder(libraryFolder_.path() + "/");
        window_.setCommandLine({QStringLiteral("reelvista")});
        window_.show();
        ASSERT_TRUE(waitUntil([&] { return window_.isVisible(); }));
        QApplication::setActiveWindow(&window_);
        player_ = window_.findChild<Player*>();
        graph_ = window_.findChild<reelvista::playback::GstMediaGraph*>("MsPlayer1");
        panels_ = window_.findChild<reelvista::app::StatusPanels*>("StatusPanels");
        ASSERT_TRUE(player_ && graph_ && panels_);
        player_->setWaits({0, 0});

        // The channel key is F10 in the key map a first save writes.
        QFile keys(keyFolder_.filePath("remote control key.ini"));
        ASSERT_TRUE(keys.open(QIODevice::WriteOnly));
        keys.write(reelvista::test::kFirstKeyMapSave);
        keys.close();
        window_.findChild<reelvista::app::RemoteControl*>()->LoadRemoteKeys(keyFolder_.path() +
                                                                            "/");
    }

    QAction* action(const char* name) {
        auto* found = window_.findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    int currentAudio() {
        gint index = -1;
        g_object_get(graph_->pipeline(), "current-audio", &index, nullptr);
        return index;
    }
    // A zero-timer runs and a panel of the status bar repaints.
    bool windowAnswers() {
        bool timerRan = false;
        QTimer::singleShot(0, &window_, [&] { timerRan = true; });
        PaintCounter counter;
        panels_->installEventFilter(&counter);
        panels_->update();
        const bool answered = waitUntil([&] { return timerRan && counter.paints > 0; }, 5s);
        panels_->removeEventFilter(&counter);
        return answered;
    }
    bool moves() {
        const qint64 from = graph_->positionMs();
        return waitUntil([&] { return graph_->positionMs() > from + 500; }, 5s);
    }

    QTemporaryDir libraryFolder_;
    QTemporaryDir keyFolder_;
    TDM dm_;
    TForm_Main window_{dm_, nullptr};
    Player* player_ = nullptr;
    reelvista::playback::GstMediaGraph* graph_ = nullptr;
    reelvista::app::StatusPanels* panels_ = nullptr;
};

TEST_P(PausedStreamChoiceWindow, TheWindowAnswersResumesWithTheChoiceAndCloses) {
    const QString file = existingFixture(GetParam().file);
    ASSERT_FALSE(file.isEmpty());
    window_.findChild<reelvista::app::LibraryPane*>()->ADDtoList(file, true);
    action("MMPlay")->trigger();
    ASSERT_TRUE(waitUntil([&] { return player_->state() == Player::State::Playing; }));
    ASSERT_TRUE(player_->MultiStream());
    ASSERT_TRUE(waitUntil([&] { return graph_->positionMs() > 1000; }, 5s));

    action("MMPlay")->trigger();  // pause
    ASSERT_EQ(panels_->text(0), QStringLiteral("暂停"));
    processEventsFor(500ms);
    {
        const HangGuard guard("the sound menu's item #2 while paused");
        action("MMenuStream2")->trigger();
    }
    EXPECT_TRUE(action("MMenuStream2")->isChecked());
    EXPECT_TRUE(action("MenuStream2")->isChecked());
    EXPECT_EQ(currentAudio(), 1);
    EXPECT_TRUE(windowAnswers());
    {
        const HangGuard guard("the channel key twice while paused");
        QTest::keyClick(window_.windowHandle(), Qt::Key_F10);
        QTest::keyClick(window_.windowHandle(), Qt::Key_F10);
    }
    EXPECT_TRUE(action("MMenuStream3")->isChecked());
    EXPECT_EQ(player_->channelLetter(), QStringLiteral("R"));
    EXPECT_TRUE(windowAnswers());
    EXPECT_EQ(panels_->text(0), QStringLiteral("暂停"));

    {
        const HangGuard guard("play after the choices");
        action("MMPlay")->trigger();
    }
    EXPECT_EQ(panels_->text(0), QStringLiteral("正在播放"));
    EXPECT_TRUE(moves());
    EXPECT_EQ(currentAudio(), GetParam().streamAfterKeys);
    EXPECT_TRUE(windowAnswers());

    {
        const HangGuard guard("closing the window");
        EXPECT_TRUE(window_.close());
    }
    EXPECT_FALSE(window_.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Files, PausedStreamChoiceWindow,
                         ::testing::Values(Case{"mkv3.mkv", 2}, Case{"avi2.avi", 1}),
                         [](const auto& info) {
                             const std::string file = info.param.file;
                             return file.substr(0, file.find('.'));
                         });

}  // namespace

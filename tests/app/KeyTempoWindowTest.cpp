// The key and tempo through the real window: the submenus of the play menu and of the video
// pop-up, what they show, what they refuse, and each song starting again the way it was sung
// last, also after the program starts again, unless remembering is turned off.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

#include "app/Commands.h"
#include "app/LibraryPane.h"
#include "app/Player.h"
#include "app/RemoteControl.h"
#include "app/SongMemory.h"
#include "app/TForm_Main.h"
#include "library/PlayList.h"
#include "library/TDM.h"
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include "playback/GstMediaGraph.h"
#include "playback/balancer/TBalancer.h"
#include "tests/support/TestSupport.h"

using reelvista::app::Command;
using reelvista::app::LibraryPane;
using reelvista::app::Player;
using reelvista::app::SongMemory;
using reelvista::playback::GstMediaGraph;
using reelvista::playback::KeyTempo;
using reelvista::test::waitUntil;

namespace {

// Puts the file back as it was when the test ends.
class KeptFile {
  public:
    explicit KeptFile(QString path) : path_(std::move(path)) {
        QFile file(path_);
        existed_ = file.open(QIODevice::ReadOnly);
        if (existed_)
            bytes_ = file.readAll();
    }
    ~KeptFile() {
        QFile::remove(path_);
        QFile file(path_);
        if (existed_ && file.open(QIODevice::WriteOnly))
            file.write(bytes_);
    }

  private:
    QString path_;
    bool existed_ = false;
    QByteArray bytes_;
};

class KeyTempoWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(libraryFolder_.isValid());
        ASSERT_TRUE(songs_.isValid());
        const QString tone = reelvista::test::existingFixture("tone.mp3");
        song_ = songs_.filePath("song.mp3");
        ASSERT_TRUE(QFile::copy(tone, song_));
        QFile::copy(tone, songs_.filePath("other.mp3"));
        openWindow();
    }
    void TearDown() override { window_.reset(); }

    void openWindow() {
        window_ = std::make_unique<TForm_Main>(dm_);
        window_->setLibraryFolder(libraryFolder_.path() + "/");
        window_->setCommandLine({QStringLiteral("reelvista")});
        window_->show();
        ASSERT_TRUE(waitUntil([&] { return window_->isVisible(); }));
        player()->setWaits({0, 0});
        ASSERT_TRUE(waitUntil([&] { return memory()->loaded(); }));
    }

    template <typename T = QObject>
    T* find(const char* name) {
        T* child = window_->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QAction* action(const char* name) { return find<QAction>(name); }
    Player* player() { return window_->findChild<Player*>(); }
    GstMediaGraph* graph() { return find<GstMediaGraph>("MsPlayer1"); }
    SongMemory* memory() { return window_->findChild<SongMemory*>(); }
    LibraryPane& pane() { return *window_->findChild<LibraryPane*>(); }
    QString keyShown() { return action("MMKeyInForce")->text(); }
    QString tempoShown() { return action("MMTempoInForce")->text(); }
    reelvista::TBalancer& balancer();

    // Plays the file as a new row of the list and waits until it plays.
    void play(const QString& file) {
        pane().ADDtoList(file, true);
        player()->StartPlayRow(pane().playList().nextListRow() - 1, Player::StartPrelude::None);
        ASSERT_TRUE(waitUntil([&] { return player()->state() == Player::State::Playing; }));
        ASSERT_TRUE(graph()->active());
    }
    // Runs a menu item and waits until the song memory has written what changed.
    void chooseAndKeep(const char* item) {
        QSignalSpy stored(memory(), &SongMemory::stored);
        action(item)->trigger();
        ASSERT_TRUE(waitUntil([&] { return stored.count() > 0; })) << item;
    }

    QTemporaryDir libraryFolder_;
    QTemporaryDir songs_;
    QString song_;
    KeptFile settings_{reelvista::platform::programPaths().settingsFolder + "Reelvista.ini"};
    TDM dm_;
    std::unique_ptr<TForm_Main> window_;
};

}  // namespace

#include "app/AudioPath.h"

reelvista::TBalancer& KeyTempoWindow::balancer() {
    return window_->findChild<reelvista::app::AudioPath*>()->balancer();
}

namespace {

TEST_F(KeyTempoWindow, TheSubmenusStandInThePlayMenuAndTheVideoPopUp) {
    for (const auto& [prefix, parent] :
         {std::pair{"MM", "MMPlayMenu"}, std::pair{"Menu_", "PopupMenu_DVD"}}) {
        SCOPED_TRACE(prefix);
        auto* owner = find<QMenu>(parent);
        auto* key = owner->findChild<QMenu*>(QString(prefix) + "Key");
        auto* tempo = owner->findChild<QMenu*>(QString(prefix) + "Tempo");
        ASSERT_NE(key, nullptr);
        ASSERT_NE(tempo, nullptr);
        EXPECT_EQ(key->title(), QStringLiteral("音调(&K)"));
        EXPECT_EQ(tempo->title(), QStringLiteral("节奏(&E)"));
        QStringList keyItems;
        for (QAction* item : key->actions())
            keyItems << item->text();
        EXPECT_EQ(keyItems, (QStringList{"原调", "", "升调", "降调", "原调"}));
        QStringList tempoItems;
        for (QAction* item : tempo->actions())
            tempoItems << item->text();
        EXPECT_EQ(tempoItems, (QStringList{"原节奏", "", "加快节奏", "减慢节奏", "原节奏"}));
        EXPECT_FALSE(key->actions().first()->isEnabled()) << "it only shows the key in force";
    }
    EXPECT_TRUE(action("MMRememberSongs")->isChecked());
}

TEST_F(KeyTempoWindow, NothingChangesWhileNothingPlays) {
    for (const char* item : {"MMKeyUp", "MMKeyDown", "Menu_TempoUp", "Menu_TempoDown"})
        action(item)->trigger();
    EXPECT_EQ(graph()->keyTempo(), KeyTempo{});
    EXPECT_EQ(keyShown(), QStringLiteral("原调"));
    EXPECT_EQ(tempoShown(), QStringLiteral("原节奏"));
}

// A new user plays a song, raises it two semitones, slows it down and picks the right
// channel; the next time the song plays, also after the program starts again, it starts that
// way, while another song starts as it comes.
TEST_F(KeyTempoWindow, ASongStartsAgainTheWayItWasSungLast) {
    play(song_);
    chooseAndKeep("MMKeyUp");
    chooseAndKeep("Menu_KeyUp");
    EXPECT_EQ(graph()->keyTempo(), (KeyTempo{2, 100}));
    EXPECT_EQ(keyShown(), QStringLiteral("+2"));
    EXPECT_EQ(action("Menu_KeyInForce")->text(), QStringLiteral("+2"));
    chooseAndKeep("MMTempoDown");
    EXPECT_EQ(graph()->keyTempo(), (KeyTempo{2, 95}));
    EXPECT_EQ(tempoShown(), QStringLiteral("95%"));
    chooseAndKeep("MMenuStream3");
    EXPECT_EQ(balancer().AudioChannel(), reelvista::TAudioChannel::acLeft);

    play(songs_.filePath("other.mp3"));
    EXPECT_EQ(graph()->keyTempo(), KeyTempo{});
    EXPECT_EQ(keyShown(), QStringLiteral("原调"));
    EXPECT_EQ(balancer().AudioChannel(), reelvista::TAudioChannel::acStereo);

    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "played again" : "after a restart");
        if (start == 1) {
            window_.reset();
            openWindow();
        }
        play(song_);
        // The memory answers from its own thread, which a loaded machine may slow.
        EXPECT_TRUE(waitUntil([&] { return graph()->keyTempo() == KeyTempo{2, 95}; }));
        EXPECT_EQ(keyShown(), QStringLiteral("+2"));
        EXPECT_EQ(tempoShown(), QStringLiteral("95%"));
        EXPECT_EQ(balancer().AudioChannel(), reelvista::TAudioChannel::acLeft);
        EXPECT_TRUE(action("MMenuStream3")->isChecked());
        EXPECT_EQ(player()->channelLetter(), QStringLiteral("R"));
    }

    // Back to the song's own: nothing is remembered any more.
    chooseAndKeep("MMKeyOriginal");
    chooseAndKeep("Menu_TempoOriginal");
    chooseAndKeep("MMenuStream1");
    play(song_);
    EXPECT_EQ(graph()->keyTempo(), KeyTempo{});
    EXPECT_EQ(balancer().AudioChannel(), reelvista::TAudioChannel::acStereo);
}

TEST_F(KeyTempoWindow, TurnedOffNothingIsRememberedNorApplied) {
    play(song_);
    chooseAndKeep("MMKeyDown");
    action("MMRememberSongs")->trigger();
    EXPECT_FALSE(action("MMRememberSongs")->isChecked());
    reelvista::platform::IniFile ini;
    ASSERT_TRUE(ini.load(reelvista::platform::programPaths().settingsFolder + "Reelvista.ini"));
    EXPECT_EQ(ini.value("Songs", "Remember"), QStringLiteral("0"));

    play(song_);
    EXPECT_EQ(graph()->keyTempo(), KeyTempo{}) << "not applied";
    action("MMKeyUp")->trigger();
    EXPECT_EQ(graph()->keyTempo(), (KeyTempo{1, 100}));

    // Still off after a restart; turned on again, the song remembers its old key.
    window_.reset();
    openWindow();
    EXPECT_FALSE(action("MMRememberSongs")->isChecked());
    action("MMRememberSongs")->trigger();
    play(song_);
    EXPECT_EQ(graph()->keyTempo(), (KeyTempo{-1, 100}));
}

// On a DVD's menu no sound plays: the key is refused until a title plays.
TEST_F(KeyTempoWindow, AKeyChangeIsRefusedOnADvdMenu) {
    play(song_);
    emit graph()->dvdChapterStarted(0);
    action("MMKeyUp")->trigger();
    EXPECT_EQ(graph()->keyTempo(), KeyTempo{});
    emit graph()->dvdChapterStarted(1);
    action("MMKeyUp")->trigger();
    EXPECT_EQ(graph()->keyTempo(), (KeyTempo{1, 100}));
    action("MMKeyOriginal")->trigger();
}

TEST_F(KeyTempoWindow, TheKeysRunTheKeyAndTempoCommands) {
    using reelvista::keys::KeyCommand;
    const std::pair<KeyCommand, Command> pairs[] = {
        {KeyCommand::KeyUp, Command::Menu_KeyUpClick},
        {KeyCommand::KeyDown, Command::Menu_KeyDownClick},
        {KeyCommand::KeyOriginal, Command::Menu_KeyOriginalClick},
        {KeyCommand::TempoUp, Command::Menu_TempoUpClick},
        {KeyCommand::TempoDown, Command::Menu_TempoDownClick},
        {KeyCommand::TempoOriginal, Command::Menu_TempoOriginalClick},
    };
    for (const auto& [key, command] : pairs)
        EXPECT_EQ(reelvista::app::RemoteControl::commandOf({key, 0, {}, 0}), command);
}

}  // namespace

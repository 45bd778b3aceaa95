// The sound items on the fake graph: captions from the played files, the multi-stream
// switch and the channel modes, the check marks, DVD streams; the decoder set-up's steps.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include "app/Commands.h"
#include "app/DecoderSetUp.h"
#include "app/Player.h"
#include "app/SoundMenus.h"
#include "keys/KeyDispatch.h"
#include "keys/KeyNames.h"
#include "library/PlayList.h"
#include "playback/balancer/TBalancer.h"
#include "tests/app/FakeMediaGraph.h"
#include "tests/app/FakePlayerView.h"
#include "tests/platform/FakeRegistry.h"
#include "tests/support/TestSupport.h"

using reelvista::TAudioChannel;
using reelvista::app::Player;
using reelvista::app::SoundMenus;
using reelvista::test::fixture;
using reelvista::test::waitUntil;

namespace {

// Drives the sound items of a main menu and a popup menu against a fake media graph. The fixture
// ties both menus, the command table, the player and the balancer to one SoundMenus. Most tests
// start a sample file through play(), trigger an item, and then read the balancer's channel mode,
// the stream chosen in the graph and the check marks. The helpers find items by object name and
// also compare the two menus with each other. The tests at the end leave the fixture aside and
// check the decoder set-up's registry steps and the names it loads.
class SoundMenusTest : public ::testing::Test {
  protected:
    void SetUp() override { player_.setWaits({0, 0}); }

    // Must return void because of ASSERT_TRUE, and a timeout ends only this helper, not the
    // calling test. The row is worked out after the add, so a second call in one test starts the
    // newly added file.
    void play(const QString& file) {
        list_.ADDtoList(file, true);
        player_.StartPlayRow(list_.nextListRow() - 1, Player::StartPrelude::None);
        ASSERT_TRUE(waitUntil([&] { return player_.state() == Player::State::Playing; }));
    }
    // findChild gives null for an unknown name and callers dereference the result at once, so tags
    // must stay within 1 to 6.
    QAction* mainItem(int tag) {
        return play_.findChild<QAction*>(QStringLiteral("MMenuStream%1").arg(tag));
    }
    QAction* popupItem(int tag) {
        return popup_.findChild<QAction*>(QStringLiteral("MenuStream%1").arg(tag));
    }
    // Index 0 holds item 1, so a caption is read at tag - 1 and mid(1) starts with item 2.
    QStringList captions() {
        QStringList texts;
        for (int tag = 1; tag <= 6; ++tag)
            texts << mainItem(tag)->text();
        return texts;
    }
    QList<int> visibleTags() {
        QList<int> tags;
        for (int tag = 1; tag <= 6; ++tag) {
            EXPECT_EQ(mainItem(tag)->isVisible(), popupItem(tag)->isVisible()) << tag;
            if (mainItem(tag)->isVisible())
                tags << tag;
        }
        return tags;
    }
    // Gives 0 for no check mark, the tag for exactly one and -1 for several: with 2 and 5 checked,
    // tag 2 is stored first, then tag 5 finds it non-zero and turns it into -1, which further
    // marks keep.
    int checkedTag() {
        int checked = 0;
        for (int tag = 1; tag <= 6; ++tag) {
            EXPECT_EQ(mainItem(tag)->isChecked(), popupItem(tag)->isChecked()) << tag;
            if (mainItem(tag)->isChecked())
                checked = checked ? -1 : tag;
        }
        return checked;
    }

    // Members are built in this order and destroyed in reverse. player_ takes the three objects
    // above it, and menus_ takes the player, the menus and the rest, so each has to stay above its
    // user.
    reelvista::test::FakeMediaGraph graph_;
    reelvista::library::PlayList list_;
    reelvista::test::FakePlayerView view_;
    Player player_{graph_, list_, view_};
    reelvista::TBalancer balancer_{"Bal_KTV1"};
    reelvista::app::Commands commands_;
    QMenu play_;
    QMenu popup_;
    SoundMenus menus_{&play_, &popup_, commands_, {player_, graph_, balancer_}, nullptr};
};

TEST_F(SoundMenusTest, SingleStreamFileChoosesChannelsAndTheCheckFollows) {
    play(fixture("tone.mp3"));
    EXPECT_FALSE(player_.MultiStream());
    EXPECT_EQ(captions().at(0), "#1: MPEG-1 Audio layer 3 48000Hz 2ch 128 kb/s");
    // Items without a stream say which channel they play on both speakers.
    EXPECT_EQ(captions().mid(1), (QStringList{"左声道", "右声道", "", "", ""}));
    EXPECT_EQ(checkedTag(), 1);  // chosen by the player after the start

    // Stereo comes last, so the command triggered after the loop has to change the mode again to
    // pass.
    const std::pair<int, TAudioChannel> choices[] = {
        {2, TAudioChannel::acRight}, {3, TAudioChannel::acLeft}, {1, TAudioChannel::acStereo}};
    for (const auto& [tag, mode] : choices) {
        popupItem(tag)->trigger();
        EXPECT_EQ(balancer_.AudioChannel(), mode) << tag;
        EXPECT_EQ(checkedTag(), tag);
    }
    // The same choice through the command table instead of a menu action must end in the same mode
    // and the same check mark.
    EXPECT_TRUE(commands_.trigger(reelvista::app::Command::MenuStream2Click));
    EXPECT_EQ(balancer_.AudioChannel(), TAudioChannel::acRight);
    EXPECT_EQ(checkedTag(), 2);
}

TEST_F(SoundMenusTest, MultiStreamFileSwitchesStraightToTheChosenStream) {
    // The graph reports five blank tracks while the file names three streams, so the first three
    // captions come from the file and items 4 and 5 rest on the graph's list alone.
    graph_.tracks.list = QList<reelvista::playback::AudioTrackInfo>(5);
    play(fixture("mkv3.mkv"));
    EXPECT_TRUE(player_.MultiStream());
    EXPECT_EQ(captions().mid(0, 3),
              (QStringList{"#1: AAC LC 48000Hz 2ch  [Chinese]", "#2: AAC LC 48000Hz 2ch  [English]",
                           "#3: AAC LC 48000Hz 2ch  [Japanese]"}));
    // Five audio streams and the video make six entries: items 4 and 5 come with the start.
    EXPECT_EQ(visibleTags(), (QList<int>{1, 2, 3, 4, 5}));
    // Streams count from 0 and items from 1, so item 1 stands for stream 0 and item 5 below for
    // stream 4.
    EXPECT_EQ(graph_.tracks.chosen, 0);

    // Drops whatever was selected during the start, leaving only the two clicks in the record.
    graph_.tracks.selections.clear();
    mainItem(2)->trigger();
    EXPECT_EQ(graph_.tracks.chosen, 1);
    // In a single-stream file item 2 would set acRight; here it picks a stream and the channel
    // mode stays put.
    EXPECT_EQ(balancer_.AudioChannel(), TAudioChannel::acStereo);
    mainItem(5)->trigger();
    EXPECT_EQ(graph_.tracks.chosen, 4);
    EXPECT_EQ(checkedTag(), 5);
    // No detour through the last stream: each detour would be a switch of its own.
    EXPECT_EQ(graph_.tracks.selections, (QList<int>{1, 4}));
}

// The channel captions stand only where an item picks a channel mode and has no stream of
// its own to name.
TEST_F(SoundMenusTest, ItemsWithoutAStreamAreNamedOnlyWhereTheyPickAChannel) {
    // What each of the first three captions starts with.
    const struct {
        const char* file;
        QStringList firstThree;
    } cases[] = {
        {"vcd_lr.dat", {"#1: MPEG-1 Audio layer 2 44100Hz 2ch", "左声道", "右声道"}},
        {"tone.mp3", {"#1: MPEG-1 Audio layer 3 48000Hz 2ch", "左声道", "右声道"}},
        // Several streams: the items pick streams, and the one without a stream stays blank.
        {"avi2.avi", {"#1: PCM 48000Hz 2ch", "#2: PCM 48000Hz 2ch", ""}},
    };
    // All files run through one fixture, so each round also shows that old captions are replaced:
    // avi2.avi must blank item 3, which tone.mp3 left as 右声道.
    for (const auto& c : cases) {
        play(fixture(c.file));
        for (int tag = 1; tag <= 3; ++tag) {
            const QString& expected = c.firstThree.at(tag - 1);
            const QString caption = captions().at(tag - 1);
            // Every string starts with the empty string, so a blank expectation needs the isEmpty
            // check to mean anything.
            EXPECT_TRUE(expected.isEmpty() ? caption.isEmpty() : caption.startsWith(expected))
                << c.file << " " << tag << ": " << caption.toStdString();
            EXPECT_EQ(popupItem(tag)->text(), caption);
        }
    }
}

TEST_F(SoundMenusTest, ChoiceBeyondTheStreamListOnlyMovesTheCheck) {
    graph_.tracks.list = QList<reelvista::playback::AudioTrackInfo>(1);
    play(fixture("avi2.avi"));
    ASSERT_TRUE(player_.MultiStream());
    // Sets a known choice by hand, so that a 0 after the click proves the graph was left alone.
    graph_.tracks.chosen = 0;
    popupItem(3)->trigger();  // two entries: the video and one stream
    EXPECT_EQ(graph_.tracks.chosen, 0);
    EXPECT_EQ(checkedTag(), 3);
}

TEST_F(SoundMenusTest, ChoiceWhileNothingPlaysOnlyMovesTheCheck) {
    popupItem(2)->trigger();
    EXPECT_EQ(balancer_.AudioChannel(), TAudioChannel::acStereo);
    EXPECT_EQ(checkedTag(), 2);
}

TEST_F(SoundMenusTest, KaraokeFileWithoutItsSoundKeepsThePreviousCaptions) {
    play(fixture("tone.mp3"));
    const QStringList before = captions();
    // play() still waits for Playing here, so the captions are compared after a real start.
    play(fixture("lonely.cdg"));
    EXPECT_EQ(captions(), before);
    EXPECT_FALSE(player_.MultiStream());
}

TEST_F(SoundMenusTest, EightStreamsNameSixItems) {
    play(fixture("audio8.mkv"));
    // Streams 7 and 8 have no item; the six items must simply take the first six.
    for (int tag = 1; tag <= 6; ++tag)
        EXPECT_TRUE(captions().at(tag - 1).startsWith(QStringLiteral("#%1: ").arg(tag))) << tag;
}

// The help page names the channel key's cycle by the captions the items carry, in the order
// the key runs them.
TEST_F(SoundMenusTest, TheHelpPageNamesTheChannelKeyCycleAsTheItemsCarryIt) {
    QFile file(QCoreApplication::applicationDirPath() + "/Index.htm");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no help page beside the program";
    const QString page = QString::fromUtf8(file.readAll());
    // A single-stream file is needed: only then do items 2 and 3 carry the channel captions read
    // below.
    play(fixture("vcd_lr.dat"));

    reelvista::keys::KeyMap keys;
    keys[reelvista::keys::KeyFunction::KaraokeChannel] = reelvista::keys::KeyNameToCode("F10");
    reelvista::keys::KeyDispatch dispatch;
    dispatch.setKeyMap(keys);
    QString channel = QStringLiteral("S");  // as each item starts
    QStringList heard;
    for (int press = 0; press < 3; ++press) {
        // 121 has to match the code KeyNameToCode gives for F10, or no KaraokeChannel command
        // comes back. The current channel is passed in, so each answer is fed into the next press.
        const auto action = dispatch.keyDown(121, {}, {}, {channel, 0});
        ASSERT_EQ(action.command, reelvista::keys::KeyCommand::KaraokeChannel);
        const int tag = action.soundItem;
        // Item 1 carries its stream's description as text, so the word for stereo is written out
        // here.
        heard << (tag == 1 ? QStringLiteral("立体声") : mainItem(tag)->text());
        channel = action.channel;
    }
    EXPECT_EQ(heard, (QStringList{"左声道", "右声道", "立体声"}));
    // The page must hold the cycle word for word, curly quotes and spaced arrows included: “左声道 →
    // 右声道 → 立体声”.
    EXPECT_TRUE(page.contains("“" + heard.join(" → ") + "”")) << heard.join(" → ").toStdString();
}

TEST(DecoderSetUp, RegistryStepsInOrderAndFailuresPassedOver) {
    reelvista::test::FakeRegistry registry;
    // Makes the third of eleven deletions fail. Its line is still logged, and the extensions after
    // it show that the run went on.
    registry.failingLine =
        "delete HKEY_LOCAL_MACHINE \\SOFTWARE\\Classes\\Media Type\\Extensions\\.mkv";
    reelvista::app::removeExtensionKeys(registry);
    reelvista::app::writeRendererValues(registry);
    QStringList deleted;
    // Keeps the part after the last backslash, so a line ending in Extensions\.vob yields .vob.
    for (const QString& line : registry.log)
        if (line.startsWith("delete "))
            deleted << line.section('\\', -1);
    EXPECT_EQ(deleted, (QStringList{".vob", ".avi", ".mkv", ".mp4", ".mks", ".ts", ".m2ts", ".tp",
                                    ".m2t", ".mts", ".mpg"}));
    EXPECT_EQ(
        registry.log.mid(0, 3),
        (QStringList{"open HKEY_LOCAL_MACHINE \\SOFTWARE\\Classes\\Media Type\\Extensions\\.vob",
                     "delete HKEY_LOCAL_MACHINE \\SOFTWARE\\Classes\\Media Type\\Extensions\\.vob",
                     "close"}));
    // Three keys with open, write and close each make nine lines, and they end the log because
    // writeRendererValues runs second.
    EXPECT_EQ(registry.log.mid(registry.log.size() - 9),
              (QStringList{
                  "open HKEY_CURRENT_USER \\Software\\Melvora\\CDG", "write UseVMR9=0", "close",
                  "open HKEY_CURRENT_USER \\Software\\Melvora\\Text", "write UseVMR9=0", "close",
                  "open HKEY_CURRENT_USER \\Software\\Melvora\\Text\\Fonts", "write @=", "close"}));
}

TEST(DecoderSetUp, NamesComeFromTheSettingsWithDefaultsThatExist) {
    QTemporaryDir folder;
    QFile settings(folder.filePath("Reelvista.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[Decoders]\nVideoDecoder = mpeg2dec\nAudioDecoder =\n");
    // Closing flushes the text to disk before the loader reads it.
    settings.close();
    const auto names = reelvista::app::loadDecoderNames(folder.path() + "/");
    EXPECT_EQ(names.videoDecoder, "mpeg2dec");
    reelvista::app::DecoderSlots decoderSlots;
    // Filled from default names, not from the settings above, so this checks that each default
    // leads to a decoder that is there.
    decoderSlots.fill(reelvista::app::DecoderNames{});
    EXPECT_FALSE(decoderSlots.splitter().empty());
    EXPECT_FALSE(decoderSlots.videoDecoder().empty());
    EXPECT_FALSE(decoderSlots.audioDecoder().empty());
    EXPECT_EQ(names.audioDecoder, reelvista::app::DecoderNames{}.audioDecoder);  // empty value
}

}  // namespace

/*
 * Writes key files into a temporary folder, loads them with LoadRemoteKeys and compares the
 * resulting KeyMap entries. The tests tell apart three situations: no file, which leaves the map
 * alone; an entry left out of the file, which gets its default; and an entry with an empty or
 * unknown name, which is left without a code.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "keys/KeyMap.h"
#include "keys/RemoteKeyIni.h"

namespace reelvista::keys {
namespace {

// Like character() below, takes the code as decimal text; an empty string is the entry of a
// function with no key.
KeyCode named(const char* code) {
    return {kNamedKey, QLatin1String(code)};
}
KeyCode character(const char* code) {
    return {kCharacterKey, QLatin1String(code)};
}

// Each test gets a fresh folder, so it starts without a key file. folder_ is built from dir_ and
// must be declared after it.
class LoadRemoteKeysTest : public ::testing::Test {
  protected:
    // The file is closed on return, which flushes it before the loader reads it. A failed ASSERT
    // leaves this helper only, not the calling test.
    void writeFile(const QByteArray& content) {
        QFile file(RemoteKeyIni::path(folder_));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QTemporaryDir dir_;
    QString folder_ = dir_.path() + QDir::separator();
};

// Tried with an empty map and with a filled one, since an empty map alone could not show that a
// failed load leaves entries in place.
TEST_F(LoadRemoteKeysTest, WithoutAFileTheKeyMapKeepsWhatItHeld) {
    KeyMap keys;
    EXPECT_FALSE(LoadRemoteKeys(folder_, keys));
    EXPECT_EQ(keys, KeyMap{});

    keys[KeyFunction::PlayPause] = named("117");
    EXPECT_FALSE(LoadRemoteKeys(folder_, keys));
    EXPECT_EQ(keys[KeyFunction::PlayPause], named("117"));
}

// The section line is enough for the load to succeed. The list keys default here to t (116) and n
// (110), unlike the names used for a missing file, which give 91 and 93 in the last test.
TEST_F(LoadRemoteKeysTest, AnEmptySectionGivesEveryDefault) {
    writeFile("[RemoteKey]\n");
    KeyMap keys;
    ASSERT_TRUE(LoadRemoteKeys(folder_, keys));
    const std::pair<KeyFunction, KeyCode> expected[] = {
        {KeyFunction::FullScreen, named("113")},     {KeyFunction::ExitProgram, named("115")},
        {KeyFunction::PlayPause, named("117")},      {KeyFunction::Stop, named("118")},
        {KeyFunction::SlowPlay, named("119")},       {KeyFunction::FastPlay, named("120")},
        {KeyFunction::KaraokeChannel, named("121")}, {KeyFunction::MainMenu, named("122")},
        {KeyFunction::PlayList, named("123")},       {KeyFunction::Back, named("27")},
        {KeyFunction::VolumeUp, character("43")},    {KeyFunction::VolumeDown, character("45")},
        {KeyFunction::ListUp, character("116")},     {KeyFunction::ListDown, character("110")},
        {KeyFunction::ListRemove, named("46")},
    };
    for (const auto& [function, code] : expected)
        EXPECT_EQ(keys[function], code) << static_cast<int>(function);
}

// Blanks and control characters around a name are dropped before the lookup, so " t " becomes the
// one character 116.
TEST_F(LoadRemoteKeysTest, NamesAreTrimmedAndLookedUpInAnyCase) {
    writeFile(
        "[RemoteKey]\n"
        "Play=  f6  \n"
        "Pause=\x01\x1b"
        "F7\x02\n"  // control characters count as blanks
        "Repeat=\xE5\xA3\xB0\n"
        "Next song=\xE9\n"
        "Karaoke channel=Enter\n"
        "Open play list=\n"
        "Exit program= t \n");
    KeyMap keys;
    ASSERT_TRUE(LoadRemoteKeys(folder_, keys));
    EXPECT_EQ(keys[KeyFunction::PlayPause], named("117"));
    EXPECT_EQ(keys[KeyFunction::Stop], named("118"));
    EXPECT_EQ(keys[KeyFunction::SlowPlay], named(""));
    EXPECT_EQ(keys[KeyFunction::FastPlay], named(""));
    EXPECT_EQ(keys[KeyFunction::KaraokeChannel], named(""));
    // An entry that is present but empty does not fall back to its default, 123 for this function;
    // it becomes a character key without a code.
    EXPECT_EQ(keys[KeyFunction::PlayList], character(""));
    EXPECT_EQ(keys[KeyFunction::ExitProgram], character("116"));
}

TEST_F(LoadRemoteKeysTest, ReloadingReplacesEveryEntry) {
    writeFile("[RemoteKey]\nPlay=F8\n");
    KeyMap keys;
    ASSERT_TRUE(LoadRemoteKeys(folder_, keys));
    EXPECT_EQ(keys[KeyFunction::PlayPause], named("119"));

    // Slot 2 is the one the file calls Play: F6 written there comes back as 117 for PlayPause. The
    // map is reused on purpose, so the old 119 has to be overwritten.
    RemoteKeyNames names = RemoteKeyIni::missingFileNames();
    names[2] = QStringLiteral("F6");
    ASSERT_TRUE(RemoteKeyIni::write(folder_, names, nullptr));
    ASSERT_TRUE(LoadRemoteKeys(folder_, keys));
    EXPECT_EQ(keys[KeyFunction::PlayPause], named("117"));
    EXPECT_EQ(keys[KeyFunction::ListUp], character("91"));
    EXPECT_EQ(keys[KeyFunction::ListDown], character("93"));
}

}  // namespace
}  // namespace reelvista::keys

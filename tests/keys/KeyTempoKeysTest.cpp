// The key and tempo functions of the key map: a file written before they existed still
// loads, with their defaults, and a save adds them after its fifteen lines; their keys ask
// for their commands.
#include <gtest/gtest.h>

#include "keys/KeyDispatch.h"
#include "keys/KeyMap.h"
#include "keys/RemoteKeyIni.h"
#include "tests/support/KeyMapFolder.h"

namespace reelvista::keys {
namespace {

class KeyTempoKeys : public test::KeyMapFolder {};

constexpr struct {
    KeyFunction function;
    char key;
    KeyCommand command;
} kNewFunctions[] = {
    {KeyFunction::KeyUp, '.', KeyCommand::KeyUp},
    {KeyFunction::KeyDown, ',', KeyCommand::KeyDown},
    {KeyFunction::KeyOriginal, ';', KeyCommand::KeyOriginal},
    {KeyFunction::TempoUp, '*', KeyCommand::TempoUp},
    {KeyFunction::TempoDown, '#', KeyCommand::TempoDown},
    {KeyFunction::TempoOriginal, '\'', KeyCommand::TempoOriginal},
};

TEST_F(KeyTempoKeys, AFileOfTheFifteenFirstFunctionsStillLoads) {
    writeFile(test::kFifteenLineKeyMap);
    KeyMap keys;
    ASSERT_TRUE(LoadRemoteKeys(folder_, keys));
    EXPECT_EQ(keys[KeyFunction::PlayPause], (KeyCode{kNamedKey, QStringLiteral("117")}));
    EXPECT_EQ(keys[KeyFunction::ListRemove], (KeyCode{kNamedKey, QStringLiteral("46")}));
    KeyDispatch dispatch;
    dispatch.setKeyMap(keys);
    for (const auto& row : kNewFunctions) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(keys[row.function], (KeyCode{kCharacterKey, QString::number(int(row.key))}));
        EXPECT_EQ(dispatch.keyPress(row.key, {QStringLiteral("S"), 0}).command, row.command);
    }
    // The old functions keep their keys and answers.
    EXPECT_EQ(dispatch.keyDown(117, {}, {}, {QStringLiteral("S"), 0}).command,
              KeyCommand::PlayPause);
}

TEST_F(KeyTempoKeys, SavingAnOldFileAddsTheNewFunctionsAfterItsLines) {
    writeFile(test::kFifteenLineKeyMap);
    const std::optional<RemoteKeyNames> names = RemoteKeyIni::read(folder_);
    ASSERT_TRUE(names);
    ASSERT_TRUE(RemoteKeyIni::write(folder_, *names, nullptr));
    EXPECT_EQ(fileBytes(), test::kFirstKeyMapSave);
    EXPECT_TRUE(fileBytes().startsWith(test::kFifteenLineKeyMap));
}

// A key bound to an old function and to a new one works the old function, as before.
TEST_F(KeyTempoKeys, AnOldFunctionWinsAKeyItShares) {
    KeyMap keys;
    keys[KeyFunction::VolumeUp] = {kCharacterKey, QStringLiteral("46")};
    keys[KeyFunction::KeyUp] = {kCharacterKey, QStringLiteral("46")};
    keys[KeyFunction::TempoDown] = {kNamedKey, QStringLiteral("119")};
    KeyDispatch dispatch;
    dispatch.setKeyMap(keys);
    EXPECT_EQ(dispatch.keyPress('.', {QStringLiteral("S"), 0}).command, KeyCommand::VolumeUp);
    EXPECT_EQ(dispatch.keyDown(119, {}, {}, {QStringLiteral("S"), 0}).command,
              KeyCommand::TempoDown);
}

}  // namespace
}  // namespace reelvista::keys

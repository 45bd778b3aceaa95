/*
 * Checks which command a key press leads to, given a key map, the player's state and the control
 * that has the focus. Tests build a map from key names, set it on the dispatcher and then ask
 * either with raw codes or with a Qt key that goes through translateKey() and route(). Two kinds
 * of binding run through the tests: key-down codes for named keys and characters for typed ones,
 * which must not be confused even where their numbers are equal. The last part covers the search
 * box and the library tree, where typing competes with the bindings.
 */
#include <gtest/gtest.h>

#include "keys/KeyDispatch.h"
#include "tests/keys/KeyActionNames.h"

namespace reelvista::keys {
namespace {

// Key-down codes count up from 112 for F1, which makes F6 117.
constexpr int kF6 = 117;
constexpr int kF7 = 118;
constexpr int kF8 = 119;
constexpr int kF10 = 121;

// Goes through KeyNameToCode(), so the tests cover the reading of names as well as the dispatch.
// Two functions may share one key name, which several tests use.
KeyMap mapOf(std::initializer_list<std::pair<KeyFunction, const char*>> names) {
    KeyMap keys;
    for (const auto& [function, name] : names)
        keys[function] = KeyNameToCode(QByteArray(name));
    return keys;
}

// The key map a first save writes.
KeyMap savedDefaults() {
    // The other functions stay unbound. Ten of these belong to the window; MainMenu and Back lead
    // to no command, and the three List entries belong to the grid.
    return mapOf({{KeyFunction::FullScreen, "F2"},
                  {KeyFunction::ExitProgram, "F4"},
                  {KeyFunction::PlayPause, "F6"},
                  {KeyFunction::Stop, "F7"},
                  {KeyFunction::SlowPlay, "F8"},
                  {KeyFunction::FastPlay, "F9"},
                  {KeyFunction::KaraokeChannel, "F10"},
                  {KeyFunction::MainMenu, "F11"},
                  {KeyFunction::PlayList, "F12"},
                  {KeyFunction::Back, "Esc"},
                  {KeyFunction::VolumeUp, "+"},
                  {KeyFunction::VolumeDown, "-"},
                  {KeyFunction::ListUp, "["},
                  {KeyFunction::ListDown, "]"},
                  {KeyFunction::ListRemove, "Delete"}});
}

// GoogleTest makes a new fixture for each test, so a key map or a changed state_ does not carry
// over to the next one.
class KeyDispatchTest : public ::testing::Test {
  protected:
    // Hands the code straight to keyDown(), past translateKey(), so a test can choose modifiers
    // and mouse buttons freely. Characters are not tried here; they need keyPress().
    KeyAction down(int virtualKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                   Qt::MouseButtons buttons = Qt::NoButton) const {
        return dispatch_.keyDown(virtualKey, modifiers, buttons, state_);
    }
    // The full path of a real stroke: translated first, then offered to the window and, if the
    // grid has the focus, to the grid.
    KeyRoute stroke(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text,
                    bool gridFocused = false) const {
        return dispatch_.route(translateKey(qtKey, modifiers, text), state_, gridFocused);
    }

    KeyDispatch dispatch_;
    // Channel letter and volume, the starting point of the answers: one step from 30000 gives
    // 31000 or 29000.
    PlayerKeyState state_{QStringLiteral("S"), 30000};
};

TEST_F(KeyDispatchTest, NamedKeysOfTheSavedMapRunTheirCommands) {
    dispatch_.setKeyMap(savedDefaults());
    // Key-down codes against the saved names: 113 is F2, 115 is F4, 120 is F9 and 123 is F12.
    const std::pair<int, const char*> cases[] = {
        {113, "FullScreen"}, {115, "ExitProgram"}, {kF6, "PlayPause"},         {kF7, "Stop"},
        {kF8, "SlowPlay"},   {120, "FastPlay"},    {kF10, "KaraokeChannel 2"}, {123, "PlayList"},
    };
    for (const auto& [key, handler] : cases)
        EXPECT_EQ(commandName(down(key)), QLatin1String(handler)) << key;
    // "Main menu", "Back" and the play-list grid's keys are not the window's.
    EXPECT_FALSE(down(122).consumed());
    // 27 is Esc and 46 is Delete; both are in the map and must still pass through the window
    // untouched.
    EXPECT_FALSE(down(27).consumed());
    EXPECT_FALSE(down(46).consumed());
    EXPECT_FALSE(dispatch_.keyPress('[', state_).consumed());
}

TEST_F(KeyDispatchTest, WithoutAKeyMapOnlyTheFixedKeysWork) {
    // No map has been set in this test, so F6 and + must do nothing.
    EXPECT_FALSE(down(kF6).consumed());
    EXPECT_FALSE(dispatch_.keyPress('+', state_).consumed());
    EXPECT_EQ(down('U', Qt::ControlModifier).command, KeyCommand::VolumeUp);
    EXPECT_EQ(down('U', Qt::ControlModifier).volume, 31000);
    EXPECT_EQ(down('D', Qt::ControlModifier).command, KeyCommand::VolumeDown);
    EXPECT_EQ(down('D', Qt::ControlModifier).volume, 29000);
    EXPECT_EQ(commandName(down('L', Qt::ControlModifier)), "PlayList");
    // 112 is F1, the one fixed key here that needs no Ctrl.
    EXPECT_EQ(commandName(down(112)), "Help");
}

TEST_F(KeyDispatchTest, FixedCtrlKeysNeedCtrlAlone) {
    EXPECT_FALSE(down('D').consumed());
    EXPECT_FALSE(down('D', Qt::ControlModifier | Qt::ShiftModifier).consumed());
    EXPECT_FALSE(down('U', Qt::ControlModifier | Qt::AltModifier).consumed());
    // A held mouse button spoils the combination just as Shift or Alt does.
    EXPECT_FALSE(down('L', Qt::ControlModifier, Qt::LeftButton).consumed());
    // The keypad flag says where a key lies and is not a key held down, so it must not count as a
    // further modifier.
    EXPECT_TRUE(down('L', Qt::ControlModifier | Qt::KeypadModifier).consumed());
    // Help is the exception: it answers with modifiers and a mouse button held.
    EXPECT_EQ(down(112, Qt::ShiftModifier | Qt::AltModifier, Qt::RightButton).command,
              KeyCommand::Help);
}

TEST_F(KeyDispatchTest, FixedKeysComeBeforeTheKeyMap) {
    // Binds F1 to another function on purpose; the fixed meaning must win.
    dispatch_.setKeyMap(mapOf({{KeyFunction::FullScreen, "F1"}}));
    EXPECT_EQ(down(112).command, KeyCommand::Help);
}

// Two functions on one key: the one earlier in the dispatch order runs.
TEST_F(KeyDispatchTest, TheEarlierFunctionInTheDispatchOrderWins) {
    // The order under test. The commands array below runs parallel to it, so a function added or
    // moved here needs the same change there.
    const KeyFunction order[] = {
        KeyFunction::FullScreen,  KeyFunction::Stop,     KeyFunction::PlayPause,
        KeyFunction::SlowPlay,    KeyFunction::FastPlay, KeyFunction::KaraokeChannel,
        KeyFunction::PlayList,    KeyFunction::VolumeUp, KeyFunction::VolumeDown,
        KeyFunction::ExitProgram,
    };
    const KeyCommand commands[] = {
        KeyCommand::FullScreen,  KeyCommand::Stop,     KeyCommand::PlayPause,
        KeyCommand::SlowPlay,    KeyCommand::FastPlay, KeyCommand::KaraokeChannel,
        KeyCommand::PlayList,    KeyCommand::VolumeUp, KeyCommand::VolumeDown,
        KeyCommand::ExitProgram,
    };
    // Goes through each pair of the ten functions once, 45 pairs, and tries each pair with both
    // kinds of key.
    for (std::size_t earlier = 0; earlier < std::size(order); ++earlier) {
        for (std::size_t later = earlier + 1; later < std::size(order); ++later) {
            for (const char* name : {"F8", "x"}) {
                // The later function is listed first, so a dispatcher that followed the order of
                // entry would fail.
                dispatch_.setKeyMap(mapOf({{order[later], name}, {order[earlier], name}}));
                // The second character tells the kinds apart: "F8" has one and goes through
                // keyDown(), while "x" ends there and goes through keyPress().
                const KeyAction action = name[1] ? down(kF8) : dispatch_.keyPress('x', state_);
                EXPECT_EQ(action.command, commands[earlier]) << earlier << " " << later;
            }
        }
    }
}

TEST_F(KeyDispatchTest, PlayAndRepeatOnF8PlaysOrPauses) {
    // PlayPause comes before SlowPlay in the dispatch order, although SlowPlay is listed first
    // here.
    dispatch_.setKeyMap(mapOf({{KeyFunction::SlowPlay, "F8"}, {KeyFunction::PlayPause, "F8"}}));
    EXPECT_EQ(commandName(down(kF8)), "PlayPause");
}

TEST_F(KeyDispatchTest, EntriesThatAreNeverDispatchedDoNotTakeTheirKeys) {
    // One key of each kind, a named one and a character, as the two are looked up by different
    // calls.
    dispatch_.setKeyMap(mapOf({{KeyFunction::MainMenu, "F6"}, {KeyFunction::Back, "b"}}));
    EXPECT_FALSE(down(kF6).consumed());
    EXPECT_FALSE(dispatch_.keyPress('b', state_).consumed());
}

TEST_F(KeyDispatchTest, LowerCaseF6WorksLikeF6) {
    // Names of keys are read without regard to case, unlike single characters, where "t" and "T"
    // are two bindings.
    dispatch_.setKeyMap(mapOf({{KeyFunction::PlayPause, "f6"}}));
    EXPECT_EQ(commandName(stroke(Qt::Key_F6, Qt::NoModifier, {}).window), "PlayPause");
}

TEST_F(KeyDispatchTest, ACharacterKeyKeepsItsLetterCase) {
    dispatch_.setKeyMap(mapOf({{KeyFunction::PlayPause, "t"}}));
    EXPECT_EQ(commandName(stroke(Qt::Key_T, Qt::NoModifier, "t").window), "PlayPause");
    // Shift changes the text to "T", which is another character than the bound "t".
    EXPECT_FALSE(stroke(Qt::Key_T, Qt::ShiftModifier, "T").consumed());
    // With Ctrl held the stroke is a shortcut and not typing, even though the text still says "t".
    EXPECT_FALSE(stroke(Qt::Key_T, Qt::ControlModifier, "t").consumed());
    // The key-down code of T is 84, which is no character key's business.
    EXPECT_FALSE(down(84).consumed());
}

TEST_F(KeyDispatchTest, AnEmptyNameBindsNothing) {
    dispatch_.setKeyMap(mapOf({{KeyFunction::PlayPause, ""}}));
    for (int code = 0; code < 256; ++code) {
        // Compares with PlayPause and not with "not consumed", because 112 still answers Help
        // without any binding.
        EXPECT_NE(down(code).command, KeyCommand::PlayPause);
        // Character 0 is in the range too: an empty name must not end up as a binding to code 0.
        EXPECT_FALSE(dispatch_.keyPress(code, state_).consumed());
    }
}

TEST_F(KeyDispatchTest, PlusAndMinusWorkOnTheMainKeyboardAndTheKeypad) {
    dispatch_.setKeyMap(savedDefaults());
    // Shift is needed to type + on many keyboards, so it must not block a character binding.
    EXPECT_EQ(stroke(Qt::Key_Plus, Qt::ShiftModifier, "+").window.volume, 31000);
    EXPECT_EQ(stroke(Qt::Key_Plus, Qt::KeypadModifier, "+").window.volume, 31000);
    EXPECT_EQ(stroke(Qt::Key_Minus, Qt::NoModifier, "-").window.volume, 29000);
    EXPECT_EQ(stroke(Qt::Key_Minus, Qt::KeypadModifier, "-").window.volume, 29000);
    // The = key under + types no plus.
    EXPECT_FALSE(stroke(Qt::Key_Equal, Qt::NoModifier, "=").consumed());
}

TEST(VolumeTest, StepsByAThousandWithinTheTrackBar) {
    // A step up that would pass 65500 or reach it goes to the top at once: 64499 gives 65499, but
    // 64500 gives 65535. Downwards 1001 gives 1, while 1000 and less stop at 0.
    const std::tuple<int, int, int> cases[] = {
        // position, up, down
        {30000, 31000, 29000}, {64499, 65499, 63499}, {64500, 65535, 63500},
        {64600, 65535, 63600}, {65535, 65535, 64535}, {1001, 2001, 1},
        {1000, 2000, 0},       {900, 1900, 0},        {0, 1000, 0},
    };
    for (const auto& [position, up, down] : cases) {
        EXPECT_EQ(volumeUp(position), up) << position;
        EXPECT_EQ(volumeDown(position), down) << position;
    }
}

TEST_F(KeyDispatchTest, TheChannelKeyStepsThroughBothLeftAndRight) {
    dispatch_.setKeyMap(mapOf({{KeyFunction::KaraokeChannel, "F10"}}));
    // Current letter, command and next letter. Items are counted from 1 in the order S, L, R, so S
    // leads to item 2 and R wraps round to item 1.
    const std::tuple<const char*, const char*, const char*> cycle[] = {
        {"S", "KaraokeChannel 2", "L"},
        {"L", "KaraokeChannel 3", "R"},
        {"R", "KaraokeChannel 1", "S"},
    };
    for (const auto& [letter, handler, next] : cycle) {
        // The dispatcher does not store the new channel in state_; the test sets the letter for
        // each turn.
        state_.channel = QLatin1String(letter);
        const KeyAction action = down(kF10);
        EXPECT_EQ(commandName(action), QLatin1String(handler));
        EXPECT_EQ(action.channel, QLatin1String(next));
    }
    // Before the first item there is no letter: the key is taken and nothing is chosen.
    state_.channel.clear();
    EXPECT_TRUE(down(kF10).consumed());
    // Item 0 stands for no choice, as real items start at 1.
    EXPECT_EQ(down(kF10).soundItem, 0);
    EXPECT_TRUE(down(kF10).channel.isEmpty());
}

TEST_F(KeyDispatchTest, TheGridSeesOnlyWhatTheWindowLeaves) {
    KeyMap keys = savedDefaults();
    // Replaces [ and ] by keys of both kinds, a character and a named key, since the grid must
    // handle either.
    keys[KeyFunction::ListUp] = KeyNameToCode("t");
    keys[KeyFunction::ListDown] = KeyNameToCode("PAGEDOWN");
    dispatch_.setKeyMap(keys);

    KeyRoute route = stroke(Qt::Key_T, Qt::NoModifier, "t", true);
    EXPECT_EQ(route.grid, GridCommand::MoveUp);
    EXPECT_EQ(gridName(route.grid), "MoveUp");
    // The t has no window function, which is why it gets through to the grid.
    EXPECT_FALSE(route.window.consumed());

    route = stroke(Qt::Key_PageDown, Qt::NoModifier, {}, true);
    EXPECT_EQ(gridName(route.grid), "MoveDown");
    // Delete comes with the text 7F, yet it must be matched by its key-down code and not as a
    // typed character.
    route = stroke(Qt::Key_Delete, Qt::NoModifier, "\x7f", true);
    EXPECT_EQ(gridName(route.grid), "Remove");

    // Only while the grid has the focus.
    EXPECT_FALSE(stroke(Qt::Key_T, Qt::NoModifier, "t", false).consumed());
}

TEST_F(KeyDispatchTest, DeleteBoundToExitNeverReachesTheGrid) {
    KeyMap keys = savedDefaults();
    // ListRemove still has Delete as well, so window and grid want the same key; the window is
    // asked first and keeps it.
    keys[KeyFunction::ExitProgram] = KeyNameToCode("Delete");
    dispatch_.setKeyMap(keys);
    const KeyRoute route = stroke(Qt::Key_Delete, Qt::NoModifier, "\x7f", true);
    EXPECT_EQ(commandName(route.window), "ExitProgram");
    EXPECT_EQ(route.grid, GridCommand::None);
}

TEST_F(KeyDispatchTest, GridKeysInTheirOwnOrder) {
    // ListDown and ListRemove share x, and the earlier of the two, ListDown, must win.
    dispatch_.setKeyMap(mapOf({{KeyFunction::ListUp, "INSERT"},
                               {KeyFunction::ListDown, "x"},
                               {KeyFunction::ListRemove, "x"}}));
    EXPECT_EQ(dispatch_.gridKeyPress('x'), GridCommand::MoveDown);
    // 45 is the key-down code of Insert.
    EXPECT_EQ(dispatch_.gridKeyDown(45), GridCommand::MoveUp);
    // The kinds stay apart: the character - is 45 too, and X's key-down code is the x's letter.
    EXPECT_EQ(dispatch_.gridKeyPress('-'), GridCommand::None);
    EXPECT_EQ(dispatch_.gridKeyDown('X'), GridCommand::None);

    // ListUp comes before ListRemove too, so with the result above the grid's order starts with
    // ListUp and ends with ListRemove.
    dispatch_.setKeyMap(
        mapOf({{KeyFunction::ListUp, "INSERT"}, {KeyFunction::ListRemove, "INSERT"}}));
    EXPECT_EQ(dispatch_.gridKeyDown(45), GridCommand::MoveUp);
}

}  // namespace
}  // namespace reelvista::keys

namespace reelvista::keys {
namespace {

// The search box, the tree and the rest: what reaches the box, what the key map keeps, and the
// keys that move to the box.
TEST(SearchKeys, TheBoxTakesWhatTypesAndTheKeyMapKeepsTheRest) {
    KeyDispatch dispatch;
    // Binds keys that the box needs for itself (minus, space, left, Esc) next to keys it has no
    // use for (F6, up), so that each row shows which side wins.
    dispatch.setKeyMap(mapOf({{KeyFunction::PlayPause, "F6"},
                              {KeyFunction::VolumeDown, "-"},
                              {KeyFunction::FullScreen, "SPACE"},
                              {KeyFunction::Stop, "LEFT"},
                              {KeyFunction::ExitProgram, "Esc"},
                              {KeyFunction::PlayList, "UP"}}));
    const PlayerKeyState state{QStringLiteral("S"), 30000};
    // One row for each stroke and focus. The text is what Qt would deliver with the key, such as
    // 06 for Ctrl+F.
    const struct {
        const char* name;
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        KeyFocus focus;
        const char* handler;  // "" when the stroke goes on to the focused control
        bool volume;          // the volume keys set the bar instead of naming a handler
    } cases[] = {
        {"minus typed in the box", Qt::Key_Minus, {}, "-", KeyFocus::SearchBox, "", false},
        {"minus elsewhere lowers the volume",
         Qt::Key_Minus,
         {},
         "-",
         KeyFocus::Elsewhere,
         "",
         true},
        {"space typed in the box", Qt::Key_Space, {}, " ", KeyFocus::SearchBox, "", false},
        {"space elsewhere", Qt::Key_Space, {}, " ", KeyFocus::Elsewhere, "FullScreen", false},
        {"left arrow edits the box", Qt::Key_Left, {}, "", KeyFocus::SearchBox, "", false},
        {"Esc empties the box", Qt::Key_Escape, {}, "\x1b", KeyFocus::SearchBox, "", false},
        {"Esc elsewhere keeps its binding",
         Qt::Key_Escape,
         {},
         "\x1b",
         KeyFocus::Elsewhere,
         "ExitProgram",
         false},
        {"F6 plays from the box", Qt::Key_F6, {}, "", KeyFocus::SearchBox, "PlayPause", false},
        {"up keeps its binding in the box",
         Qt::Key_Up,
         {},
         "",
         KeyFocus::SearchBox,
         "PlayList",
         false},
        {"Ctrl+F from anywhere", Qt::Key_F, Qt::ControlModifier, "\x06", KeyFocus::Elsewhere,
         "Search", false},
        {"Ctrl+F in the box", Qt::Key_F, Qt::ControlModifier, "\x06", KeyFocus::SearchBox, "Search",
         false},
        {"Ctrl+Shift+F is not it", Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier, "\x06",
         KeyFocus::Elsewhere, "", false},
        {"slash in the tree", Qt::Key_Slash, {}, "/", KeyFocus::LibraryTree, "Search", false},
        {"slash elsewhere", Qt::Key_Slash, {}, "/", KeyFocus::Elsewhere, "", false},
        {"slash typed in the box", Qt::Key_Slash, {}, "/", KeyFocus::SearchBox, "", false},
        {"a letter in the tree", Qt::Key_A, {}, "a", KeyFocus::LibraryTree, "", false},
    };
    for (const auto& c : cases) {
        // This route() takes the focused control, where the tests above pass a flag for the grid.
        const KeyRoute route = dispatch.route(
            translateKey(c.qtKey, c.modifiers, QString::fromLatin1(c.text)), state, c.focus);
        // The volume row leaves its handler empty, so comparing names would fail there although
        // the stroke is taken.
        if (!c.volume) {
            EXPECT_EQ(commandName(route.window), QLatin1String(c.handler)) << c.name;
        }
        EXPECT_EQ(route.window.command == KeyCommand::VolumeDown, c.volume) << c.name;
        // A stroke counts as consumed when it names a handler or sets the volume. In the other
        // rows it must be left to the control, or the box would lose the typed character.
        EXPECT_EQ(route.consumed(), *c.handler != 0 || c.volume) << c.name;
    }
}

// A "/" the user bound keeps its binding in the tree.
TEST(SearchKeys, ABoundSlashKeepsItsBinding) {
    // Without a binding, / in the tree means Search, as the table above shows; the key map must be
    // asked before that fallback.
    KeyDispatch dispatch;
    dispatch.setKeyMap(mapOf({{KeyFunction::PlayPause, "/"}}));
    const KeyRoute route = dispatch.route(translateKey(Qt::Key_Slash, {}, QStringLiteral("/")),
                                          {QStringLiteral("S"), 0}, KeyFocus::LibraryTree);
    EXPECT_EQ(commandName(route.window), QStringLiteral("PlayPause"));
}

}  // namespace
}  // namespace reelvista::keys

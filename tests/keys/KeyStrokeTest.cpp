/*
 * Checks how translateKey turns a Qt key, its modifiers and its text into a virtual key code and a
 * character code. A table covers the overload that takes the three values; a single test covers
 * the one that takes a QKeyEvent and the mouse buttons. The two results are independent: keys can
 * share a character but differ in code, share a code but differ in character, or have a code and
 * type nothing.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "keys/KeyStroke.h"

namespace reelvista::keys {
namespace {

// A virtualKey of 0 means the key has no code, a character of 0 that it types nothing. The text
// field is what Qt would deliver with the key, which is not always what the stroke counts as
// typing.
struct StrokeCase {
    const char* what;
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    QString text;
    int virtualKey;
    int character;
};

// Shows the label in failure messages, which matters because the test names carry just a number.
void PrintTo(const StrokeCase& c, std::ostream* os) {
    *os << c.what;
}

class TranslateKeyTest : public ::testing::TestWithParam<StrokeCase> {};

TEST_P(TranslateKeyTest, GivesCodeAndCharacter) {
    const StrokeCase& c = GetParam();
    const KeyStroke stroke = translateKey(c.qtKey, c.modifiers, c.text);
    EXPECT_EQ(stroke.virtualKey, c.virtualKey) << c.what;
    EXPECT_EQ(stroke.character, c.character) << c.what;
}

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
// This flag alone tells the keypad from the main keys: + is 187 without it and 107 with it, though
// both type character 43.
constexpr Qt::KeyboardModifiers kPad = Qt::KeypadModifier;

// The less obvious rows: Ctrl turns a letter into its control character, so Ctrl+T is 84 - 64 = 20
// even though the text says "t". Alt+T types nothing, again despite its text. Delete types nothing
// although its text is 0x7F. The sign # has code 51, the same as the digit 3, as the key is what
// counts. Both é and the Chinese character give 0 for code and character, so a letter that fits in
// Latin-1 is not let through either.
INSTANTIATE_TEST_SUITE_P(
    Table, TranslateKeyTest,
    ::testing::Values(StrokeCase{"t", Qt::Key_T, kNone, "t", 84, 116},
                      StrokeCase{"Shift+T", Qt::Key_T, kShift, "T", 84, 84},
                      StrokeCase{"Ctrl+T types a control character", Qt::Key_T, kCtrl, "t", 84, 20},
                      StrokeCase{"Ctrl+D", Qt::Key_D, kCtrl, "\x04", 68, 4},
                      StrokeCase{"Alt+T types nothing", Qt::Key_T, kAlt, "t", 84, 0},
                      StrokeCase{"main +", Qt::Key_Plus, kShift, "+", 187, 43},
                      StrokeCase{"main =", Qt::Key_Equal, kNone, "=", 187, 61},
                      StrokeCase{"keypad +", Qt::Key_Plus, kPad, "+", 107, 43},
                      StrokeCase{"main -", Qt::Key_Minus, kNone, "-", 189, 45},
                      StrokeCase{"keypad -", Qt::Key_Minus, kPad, "-", 109, 45},
                      StrokeCase{"keypad *", Qt::Key_Asterisk, kPad, "*", 106, 42},
                      StrokeCase{"keypad /", Qt::Key_Slash, kPad, "/", 111, 47},
                      StrokeCase{"keypad .", Qt::Key_Period, kPad, ".", 110, 46},
                      StrokeCase{"keypad 5", Qt::Key_5, kPad, "5", 101, 53},
                      StrokeCase{"main 5", Qt::Key_5, kNone, "5", 53, 53},
                      StrokeCase{"keypad Enter", Qt::Key_Enter, kPad, "\r", 13, 13},
                      StrokeCase{"[", Qt::Key_BracketLeft, kNone, "[", 219, 91},
                      StrokeCase{"]", Qt::Key_BracketRight, kNone, "]", 221, 93},
                      StrokeCase{"#", Qt::Key_NumberSign, kShift, "#", 51, 35},
                      StrokeCase{"'", Qt::Key_Apostrophe, kNone, "'", 222, 39},
                      StrokeCase{";", Qt::Key_Semicolon, kNone, ";", 186, 59},
                      StrokeCase{",", Qt::Key_Comma, kNone, ",", 188, 44},
                      StrokeCase{"F1", Qt::Key_F1, kNone, "", 112, 0},
                      StrokeCase{"F6", Qt::Key_F6, kNone, "", 117, 0},
                      StrokeCase{"F12", Qt::Key_F12, kNone, "", 123, 0},
                      StrokeCase{"Esc", Qt::Key_Escape, kNone, "\x1b", 27, 27},
                      StrokeCase{"Return", Qt::Key_Return, kNone, "\r", 13, 13},
                      StrokeCase{"Backspace", Qt::Key_Backspace, kNone, "\b", 8, 8},
                      StrokeCase{"Space", Qt::Key_Space, kNone, " ", 32, 32},
                      StrokeCase{"Delete types nothing", Qt::Key_Delete, kNone, "\x7f", 46, 0},
                      StrokeCase{"keypad Delete", Qt::Key_Delete, kPad, "", 46, 0},
                      StrokeCase{"Insert", Qt::Key_Insert, kNone, "", 45, 0},
                      StrokeCase{"Home", Qt::Key_Home, kNone, "", 36, 0},
                      StrokeCase{"End", Qt::Key_End, kNone, "", 35, 0},
                      StrokeCase{"PageUp", Qt::Key_PageUp, kNone, "", 33, 0},
                      StrokeCase{"PageDown", Qt::Key_PageDown, kNone, "", 34, 0},
                      StrokeCase{"Left", Qt::Key_Left, kNone, "", 37, 0},
                      StrokeCase{"Up", Qt::Key_Up, kNone, "", 38, 0},
                      StrokeCase{"Right", Qt::Key_Right, kNone, "", 39, 0},
                      StrokeCase{"Down", Qt::Key_Down, kNone, "", 40, 0},
                      StrokeCase{"media play", Qt::Key_MediaTogglePlayPause, kNone, "", 179, 0},
                      StrokeCase{"é types no byte", Qt::Key_Eacute, kNone, "é", 0, 0},
                      StrokeCase{"Chinese types no byte", 0x58F0, kNone, "声", 0, 0},
                      StrokeCase{"unknown key", Qt::Key_unknown, kNone, "", 0, 0}),
    [](const ::testing::TestParamInfo<StrokeCase>& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so labels such as
        // "Ctrl+D" cannot be used. The index starts at 0 and follows the table, so a row inserted
        // in the middle renames the ones after it.
        return "case" + std::to_string(info.index);
    });

// The event carries three modifiers. Keypad is used to choose the code and then dropped, the group
// switch is dropped as well, and Control is kept.
TEST(TranslateKeyEventTest, KeepsOnlyHeldModifiersAndTheMouseButtons) {
    const QKeyEvent event(QEvent::KeyPress, Qt::Key_Plus,
                          Qt::KeypadModifier | Qt::ControlModifier | Qt::GroupSwitchModifier,
                          QStringLiteral("+"));
    // A QKeyEvent does not hold the mouse buttons, so the caller passes them in.
    const KeyStroke stroke = translateKey(event, Qt::LeftButton);
    // 107 and not 187: the keypad flag is read from the event before it is removed from the
    // modifiers.
    EXPECT_EQ(stroke.virtualKey, 107);
    EXPECT_EQ(stroke.modifiers, Qt::ControlModifier);
    EXPECT_EQ(stroke.buttons, Qt::LeftButton);
}

}  // namespace
}  // namespace reelvista::keys

/*
 * Runs KeyNameToCode over tables of key names and compares the result with an expected kind and
 * code, both held as text. One parameterised test body serves four tables: names in capitals, the
 * same names in other letter case, single characters, and names that bind nothing. In these tables
 * kind "2" goes with names of two or more bytes, found or not, and kind "1" with names of one byte
 * or none, so an empty code alone marks a key that is not bound.
 */
#include <gtest/gtest.h>

#include "keys/KeyNames.h"

namespace reelvista::keys {
namespace {

// The code is a decimal number written as text, so "112" and not 112; "" means the name gives no
// key.
struct NameCase {
    const char* name;
    const char* kind;
    const char* code;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NameCase. Without it a failing case would be shown as the raw bytes of three pointers.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

class KeyNameToCodeTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(KeyNameToCodeTest, GivesKindAndCode) {
    const NameCase& c = GetParam();
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(KeyNameToCode(QByteArray(c.name)),
              (KeyCode{QString::fromLatin1(c.kind), QString::fromLatin1(c.code)}))
        << c.name;
}

// The function keys run without a gap: Fn has code 111 + n, so F1 is 112 and F12 is 123.
INSTANTIATE_TEST_SUITE_P(
    NamedKeys, KeyNameToCodeTest,
    ::testing::Values(
        NameCase{"F1", "2", "112"}, NameCase{"F2", "2", "113"}, NameCase{"F3", "2", "114"},
        NameCase{"F4", "2", "115"}, NameCase{"F5", "2", "116"}, NameCase{"F6", "2", "117"},
        NameCase{"F7", "2", "118"}, NameCase{"F8", "2", "119"}, NameCase{"F9", "2", "120"},
        NameCase{"F10", "2", "121"}, NameCase{"F11", "2", "122"}, NameCase{"F12", "2", "123"},
        NameCase{"ESC", "2", "27"}, NameCase{"RETURN", "2", "13"}, NameCase{"INSERT", "2", "45"},
        NameCase{"DELETE", "2", "46"}, NameCase{"HOME", "2", "36"}, NameCase{"END", "2", "35"},
        NameCase{"PAGEUP", "2", "33"}, NameCase{"PAGEDOWN", "2", "34"},
        NameCase{"SPACE", "2", "32"}, NameCase{"LEFT", "2", "37"}, NameCase{"UP", "2", "38"},
        NameCase{"RIGHT", "2", "39"}, NameCase{"DOWN", "2", "40"}, NameCase{"BACK", "2", "8"}));

// Case is ignored for names only: "f6" and "F6" both give 117, while the single characters "t" and
// "T" below differ.
INSTANTIATE_TEST_SUITE_P(AnyLetterCase, KeyNameToCodeTest,
                         ::testing::Values(NameCase{"f6", "2", "117"}, NameCase{"Esc", "2", "27"},
                                           NameCase{"esc", "2", "27"},
                                           NameCase{"Delete", "2", "46"},
                                           NameCase{"pageDown", "2", "34"}));

// One byte is a character key with its own byte value, letter case kept.
INSTANTIATE_TEST_SUITE_P(Characters, KeyNameToCodeTest,
                         ::testing::Values(NameCase{"t", "1", "116"}, NameCase{"T", "1", "84"},
                                           NameCase{"+", "1", "43"}, NameCase{"-", "1", "45"},
                                           NameCase{"[", "1", "91"}, NameCase{"]", "1", "93"},
                                           NameCase{"7", "1", "55"}));

// Nothing bound: an empty name, a name outside the table, a multi-byte character.
INSTANTIATE_TEST_SUITE_P(BindNothing, KeyNameToCodeTest,
                         ::testing::Values(NameCase{"", "1", ""}, NameCase{"Enter", "2", ""},
                                           NameCase{"F13", "2", ""}, NameCase{"PAGE UP", "2", ""},
                                           NameCase{"\xE5\xA3\xB0", "2", ""},
                                           NameCase{"\xC3\xA9", "2", ""}, NameCase{"tt", "2", ""}));

}  // namespace
}  // namespace reelvista::keys

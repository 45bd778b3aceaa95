/*
 * Turns a key name into the kind and decimal code a stroke is matched on, choosing by the name's
 * length in bytes.
 */
#include "keys/KeyNames.h"

#include <array>
#include <utility>

namespace reelvista::keys {

namespace {

// Names stand in upper case because the lookup raises the given name before comparing.
constexpr std::array<std::pair<const char*, int>, 26> kNamedKeys{{
    {"F1", 112},    {"F2", 113},      {"F3", 114},    {"F4", 115},    {"F5", 116},  {"F6", 117},
    {"F7", 118},    {"F8", 119},      {"F9", 120},    {"F10", 121},   {"F11", 122}, {"F12", 123},
    {"ESC", 27},    {"RETURN", 13},   {"INSERT", 45}, {"DELETE", 46}, {"HOME", 36}, {"END", 35},
    {"PAGEUP", 33}, {"PAGEDOWN", 34}, {"SPACE", 32},  {"LEFT", 37},   {"UP", 38},   {"RIGHT", 39},
    {"DOWN", 40},   {"BACK", 8},
}};

// The virtual-key code of a name of the table in any letter case; 0 for any other name.
int namedKeyCode(const QByteArray& name) {
    const QByteArray upper = name.toUpper();
    for (const auto& [keyName, code] : kNamedKeys) {
        if (upper == keyName)
            return code;
    }
    return 0;
}

}  // namespace

KeyCode KeyNameToCode(const QByteArray& name) {
    if (name.isEmpty())
        return {kCharacterKey, {}};
    // The cast keeps a byte above 127 from turning negative where char is signed. "t" gives "116",
    // while "T" gives "84".
    if (name.size() == 1)
        return {kCharacterKey, QString::number(static_cast<uchar>(name.front()))};
    const int code = namedKeyCode(name);
    // "Esc" gives "27". An unknown name gets an empty code, not "0", which is also the virtual key
    // of a stroke without a code.
    return {kNamedKey, code ? QString::number(code) : QString()};
}

}  // namespace reelvista::keys

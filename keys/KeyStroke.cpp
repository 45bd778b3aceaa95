/*
 * Translates a Qt key event into a virtual-key code and a typed character, and tells whether such
 * a stroke edits text. The event overload of translateKey hands the event's parts to the other
 * one, which asks virtualKeyOf and characterOf separately, so a stroke may have either, both or
 * neither. Both get the full modifiers; the stroke keeps only the held ones.
 */
#include "keys/KeyStroke.h"

#include <QKeyEvent>

#include <utility>

namespace reelvista::keys {

namespace {

// The keypad flag is left out: by the time a stroke is built, its virtual-key code already tells
// the keypad's keys apart.
constexpr Qt::KeyboardModifiers kHeldModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// Keys whose code does not follow from the key itself.
constexpr std::pair<int, int> kVirtualKeys[] = {
    {Qt::Key_Backspace, 8},
    {Qt::Key_Tab, 9},
    {Qt::Key_Backtab, 9},
    {Qt::Key_Clear, 12},
    {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},
    {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},
    {Qt::Key_AltGr, 18},
    {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20},
    {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},
    {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},
    {Qt::Key_Select, 41},
    {Qt::Key_Printer, 42},
    {Qt::Key_Execute, 43},
    {Qt::Key_Print, 44},
    {Qt::Key_SysReq, 44},
    {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},
    {Qt::Key_Help, 47},
    {Qt::Key_Meta, 91},
    {Qt::Key_Super_L, 91},
    {Qt::Key_Super_R, 92},
    {Qt::Key_Menu, 93},
    {Qt::Key_Sleep, 95},
    {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145},
    {Qt::Key_Back, 166},
    {Qt::Key_Forward, 167},
    {Qt::Key_Refresh, 168},
    {Qt::Key_Stop, 169},
    {Qt::Key_Search, 170},
    {Qt::Key_Favorites, 171},
    {Qt::Key_HomePage, 172},
    {Qt::Key_VolumeMute, 173},
    {Qt::Key_VolumeDown, 174},
    {Qt::Key_VolumeUp, 175},
    {Qt::Key_MediaNext, 176},
    {Qt::Key_MediaPrevious, 177},
    {Qt::Key_MediaStop, 178},
    {Qt::Key_MediaPlay, 179},
    {Qt::Key_MediaPause, 179},
    {Qt::Key_MediaTogglePlayPause, 179},
    {Qt::Key_LaunchMail, 180},
    {Qt::Key_LaunchMedia, 181},
    {Qt::Key_Launch0, 182},
    {Qt::Key_Launch1, 183},
    // The shifted digits of a US keyboard.
    {Qt::Key_ParenRight, '0'},
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_ParenLeft, '9'},
    // Punctuation keys, shifted or not.
    {Qt::Key_Semicolon, 186},
    {Qt::Key_Colon, 186},
    {Qt::Key_Equal, 187},
    {Qt::Key_Comma, 188},
    {Qt::Key_Less, 188},
    {Qt::Key_Underscore, 189},
    {Qt::Key_Greater, 190},
    {Qt::Key_Question, 191},
    {Qt::Key_QuoteLeft, 192},
    {Qt::Key_AsciiTilde, 192},
    {Qt::Key_BraceLeft, 219},
    {Qt::Key_Bar, 220},
    {Qt::Key_BraceRight, 221},
    {Qt::Key_QuoteDbl, 222},
};

// Keys that stand both on the main keyboard and on the keypad.
struct SharedKey {
    int qtKey;
    int main;
    // 0 where the keypad has no such key; the main code then serves even if the keypad flag is
    // set.
    int keypad;
};
constexpr SharedKey kSharedKeys[] = {
    {Qt::Key_Asterisk, '8', 106}, {Qt::Key_Plus, 187, 107},       {Qt::Key_Minus, 189, 109},
    {Qt::Key_Period, 190, 110},   {Qt::Key_Slash, 191, 111},      {Qt::Key_BracketLeft, 219, 0},
    {Qt::Key_Backslash, 220, 0},  {Qt::Key_BracketRight, 221, 0},
};

constexpr int kKeypadDigitZero = 96;
constexpr int kFirstFunctionKey = 112;
constexpr int kControlLetterOffset = 64;

}  // namespace

// The first match ends the search: ranges that can be computed, then the apostrophe, the shared
// keys and the table. A key found nowhere gives 0.
int virtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // Qt's codes for letters are their upper-case ASCII values, so they pass unchanged whatever
    // Shift does.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey;
    // The digit 7 gives 55 on the main keyboard and 96 + 7 = 103 on the keypad.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return keypad ? kKeypadDigitZero + (qtKey - Qt::Key_0) : qtKey;
    // The function keys run on without gaps in both numberings: F5 gives 112 + 4 = 116.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return kFirstFunctionKey + (qtKey - Qt::Key_F1);
    if (qtKey == Qt::Key_Apostrophe)
        return 222;
    // An asterisk gives 106 with the keypad flag; without it, it gives the code of "8", the key
    // that types it with Shift on a US keyboard.
    for (const SharedKey& key : kSharedKeys) {
        if (key.qtKey == qtKey)
            return keypad && key.keypad ? key.keypad : key.main;
    }
    for (const auto& [key, code] : kVirtualKeys) {
        if (key == qtKey)
            return code;
    }
    return 0;
}

int characterOf(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
    const Qt::KeyboardModifiers held = modifiers & kHeldModifiers;
    if (qtKey == Qt::Key_Delete)
        return 0;
    const bool control = held.testFlag(Qt::ControlModifier);
    const bool alt = held.testFlag(Qt::AltModifier);
    // Ctrl and Alt together are let through to the text below, as Windows reports AltGr that way
    // and AltGr types ordinary characters.
    if (alt && !control)
        return 0;
    if (control && !alt) {
        // Ctrl+D gives 68 - 64 = 4. The text is not consulted, so Shift makes no difference.
        if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
            return qtKey - kControlLetterOffset;
        // These three follow the letters in ASCII and take the same offset: Ctrl+[ gives 91 - 64 =
        // 27, the character of Esc.
        if (qtKey == Qt::Key_BracketLeft || qtKey == Qt::Key_Backslash ||
            qtKey == Qt::Key_BracketRight)
            return qtKey - kControlLetterOffset;
        return 0;
    }
    // A key that types nothing has empty text, and a character outside the 16-bit range takes two
    // units; neither gives a character.
    if (text.size() != 1)
        return 0;
    const char16_t character = text.front().unicode();
    // The upper bound is "~"; 127 and non-ASCII characters count as typing nothing.
    return character >= 1 && character <= 126 ? character : 0;
}

bool editsText(const KeyStroke& stroke) {
    // Backspace, End, Home, Left, Right and Delete. Up (38) and Down (40) are not among them, so
    // they do not count as editing.
    constexpr int kEditingKeys[] = {8, 35, 36, 37, 39, 46};
    const bool command =
        stroke.modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // A character alone is not enough, since Ctrl+D carries character 4. The editing keys below
    // count with modifiers too, so Ctrl+Left still edits.
    if (stroke.character != 0 && !command)
        return true;
    for (int key : kEditingKeys)
        if (stroke.virtualKey == key)
            return true;
    return false;
}

KeyStroke translateKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text,
                       Qt::MouseButtons buttons) {
    // The modifiers are cut down only here, since virtualKeyOf needs the keypad flag that the mask
    // drops.
    return {virtualKeyOf(qtKey, modifiers), characterOf(qtKey, modifiers, text),
            modifiers & kHeldModifiers, buttons};
}

KeyStroke translateKey(const QKeyEvent& event, Qt::MouseButtons buttons) {
    return translateKey(event.key(), event.modifiers(), event.text(), buttons);
}

}  // namespace reelvista::keys

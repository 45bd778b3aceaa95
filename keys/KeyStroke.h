#pragma once

#include <QString>
#include <Qt>

class QKeyEvent;

namespace reelvista::keys {

// One key stroke as the key map sees it: the virtual-key code its key-down event carries and
// the character its key-press event carries.
struct KeyStroke {
    // 0 for a key without a code.
    int virtualKey = 0;
    // The typed character's byte value, 1 to 126; 0 when the stroke types no character.
    int character = 0;
    // Shift, Ctrl, Alt and Meta only.
    Qt::KeyboardModifiers modifiers;
    Qt::MouseButtons buttons;

    bool operator==(const KeyStroke&) const = default;
};

// The virtual-key code of a Qt key: letters and digits their upper-case character, keypad
// keys the keypad's own codes, punctuation the codes of a US keyboard's keys.
int virtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);

// The character a key stroke types, as a keyboard sends it: the text's one character when it
// is plain ASCII, a control character for Ctrl with a letter, none for Delete or with Alt.
int characterOf(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);

// Whether a stroke types into a text box or edits its text: a typed character without Ctrl,
// Alt or Meta (Enter, Esc and Backspace included), or one of Delete, the left and right arrows,
// Home and End.
bool editsText(const KeyStroke& stroke);

KeyStroke translateKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text,
                       Qt::MouseButtons buttons = Qt::NoButton);
KeyStroke translateKey(const QKeyEvent& event, Qt::MouseButtons buttons);

}  // namespace reelvista::keys

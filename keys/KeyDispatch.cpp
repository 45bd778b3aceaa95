/*
 * Turns one key stroke into at most one command, either for the player window or for the play
 * list's grid. route() tries the stroke as a named key and then as a character, asking the window
 * before the grid each time, and stops at the first that takes it. Apart from a few fixed
 * shortcuts, the lookup compares the stroke with the assignments in keys_, in a fixed order of
 * functions. Nothing is carried out here: new volumes and channels are worked out from the
 * PlayerKeyState passed in and handed back in the KeyAction.
 */
#include "keys/KeyDispatch.h"

#include <array>
#include <utility>

namespace reelvista::keys {

namespace {

// A step up that reaches this value goes straight to kVolumeMaximum.
constexpr int kVolumeCeiling = 65500;
// Compared with virtual key codes, where a letter key has the code of its capital whichever
// character the stroke types.
constexpr int kKeyD = 'D';
constexpr int kKeyF = 'F';
constexpr int kKeyL = 'L';
constexpr int kKeyU = 'U';

// When two functions share a key the earlier one here wins.
constexpr std::array<KeyFunction, 16> kDispatchOrder{
    KeyFunction::FullScreen,    KeyFunction::Stop,     KeyFunction::PlayPause,
    KeyFunction::SlowPlay,      KeyFunction::FastPlay, KeyFunction::KaraokeChannel,
    KeyFunction::PlayList,      KeyFunction::VolumeUp, KeyFunction::VolumeDown,
    KeyFunction::ExitProgram,   KeyFunction::KeyUp,    KeyFunction::KeyDown,
    KeyFunction::KeyOriginal,   KeyFunction::TempoUp,  KeyFunction::TempoDown,
    KeyFunction::TempoOriginal,
};

// Here too the earlier entry wins a shared key. These functions are absent from kDispatchOrder, so
// the window never acts on them.
constexpr std::array<std::pair<KeyFunction, GridCommand>, 3> kGridOrder{{
    {KeyFunction::ListUp, GridCommand::MoveUp},
    {KeyFunction::ListDown, GridCommand::MoveDown},
    {KeyFunction::ListRemove, GridCommand::Remove},
}};

// Control must be the only one of the four modifiers held, with no mouse button down: Ctrl+Shift+D
// fails. Other flags, such as the keypad's, are masked out and do not matter.
bool onlyControl(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return held == Qt::ControlModifier && buttons == Qt::NoButton;
}

KeyAction command(KeyCommand command) {
    return {command, 0, {}, 0};
}

// The kind has to match as well, because the same number can mean two keys: 112 is the character
// "p" and also the virtual key F1. An empty code means no key is assigned and matches nothing.
bool matches(const KeyCode& entry, const QString& kind, const QString& code) {
    return entry.kind == kind && !entry.code.isEmpty() && entry.code == code;
}

}  // namespace

// A sum of 65499 is kept as it is, while 65500 or more becomes kVolumeMaximum.
int volumeUp(int position) {
    const int raised = position + kVolumeStep;
    return raised >= kVolumeCeiling ? kVolumeMaximum : raised;
}

// Stops at 0, so a position smaller than one step does not go negative.
int volumeDown(int position) {
    const int lowered = position - kVolumeStep;
    return lowered <= 0 ? 0 : lowered;
}

// Steps through the cycle S, L, R and back to S, with sound items 2, 3 and 1 for the channel
// stepped to. Any other letter comes back unchanged with sound item 0.
KeyAction channelStep(const QString& letter) {
    KeyAction action{KeyCommand::KaraokeChannel, 0, letter, 0};
    if (letter == QLatin1String("S")) {
        action.soundItem = 2;
        action.channel = QStringLiteral("L");
    } else if (letter == QLatin1String("L")) {
        action.soundItem = 3;
        action.channel = QStringLiteral("R");
    } else if (letter == QLatin1String("R")) {
        action.soundItem = 1;
        action.channel = QStringLiteral("S");
    }
    return action;
}

// Volume actions carry the new position, not the step, so the state passed in must be current.
KeyAction KeyDispatch::run(KeyFunction function, const PlayerKeyState& state) const {
    switch (function) {
        case KeyFunction::FullScreen:
            return command(KeyCommand::FullScreen);
        case KeyFunction::Stop:
            return command(KeyCommand::Stop);
        case KeyFunction::PlayPause:
            return command(KeyCommand::PlayPause);
        case KeyFunction::SlowPlay:
            return command(KeyCommand::SlowPlay);
        case KeyFunction::FastPlay:
            return command(KeyCommand::FastPlay);
        case KeyFunction::KaraokeChannel:
            return channelStep(state.channel);
        case KeyFunction::PlayList:
            return command(KeyCommand::PlayList);
        case KeyFunction::VolumeUp:
            return {KeyCommand::VolumeUp, 0, {}, volumeUp(state.volume)};
        case KeyFunction::VolumeDown:
            return {KeyCommand::VolumeDown, 0, {}, volumeDown(state.volume)};
        case KeyFunction::ExitProgram:
            return command(KeyCommand::ExitProgram);
        case KeyFunction::KeyUp:
            return command(KeyCommand::KeyUp);
        case KeyFunction::KeyDown:
            return command(KeyCommand::KeyDown);
        case KeyFunction::KeyOriginal:
            return command(KeyCommand::KeyOriginal);
        case KeyFunction::TempoUp:
            return command(KeyCommand::TempoUp);
        case KeyFunction::TempoDown:
            return command(KeyCommand::TempoDown);
        case KeyFunction::TempoOriginal:
            return command(KeyCommand::TempoOriginal);
        // Each function in kDispatchOrder has a case above. One added there but not here would
        // match its key and still give an empty action.
        default:
            return {};
    }
}

// Assignments hold their codes as decimal text, so the code is turned into text first: 97 matches
// the entry "97".
KeyAction KeyDispatch::dispatch(const QString& kind, int code, const PlayerKeyState& state) const {
    const QString text = QString::number(code);
    for (KeyFunction function : kDispatchOrder) {
        if (matches(keys_[function], kind, text))
            return run(function, state);
    }
    return {};
}

KeyAction KeyDispatch::keyDown(int virtualKey, Qt::KeyboardModifiers modifiers,
                               Qt::MouseButtons buttons, const PlayerKeyState& state) const {
    if (virtualKey == 0)
        return {};
    // The fixed shortcuts come before the lookup, so no assignment can take them over. With other
    // modifiers held, the letter goes on to dispatch() like any other key.
    if (virtualKey == kKeyD && onlyControl(modifiers, buttons))
        return {KeyCommand::VolumeDown, 0, {}, volumeDown(state.volume)};
    if (virtualKey == kKeyU && onlyControl(modifiers, buttons))
        return {KeyCommand::VolumeUp, 0, {}, volumeUp(state.volume)};
    if (virtualKey == kKeyL && onlyControl(modifiers, buttons))
        return command(KeyCommand::PlayList);
    if (virtualKey == kKeyF && onlyControl(modifiers, buttons))
        return command(KeyCommand::Search);
    // Modifiers are not looked at, so Shift+F1 gives Help too.
    if (virtualKey == kVirtualKeyF1)
        return command(KeyCommand::Help);
    return dispatch(kNamedKey, virtualKey, state);
}

// Characters are compared by their code, so case counts: "p" is 112 and "P" is 80.
KeyAction KeyDispatch::keyPress(int character, const PlayerKeyState& state) const {
    if (character == 0)
        return {};
    return dispatch(kCharacterKey, character, state);
}

// The counterpart of dispatch() for the grid. It refuses code 0 itself, since its two callers pass
// their codes on unchecked.
GridCommand KeyDispatch::gridDispatch(const QString& kind, int code) const {
    if (code == 0)
        return GridCommand::None;
    const QString text = QString::number(code);
    for (const auto& [function, gridCommand] : kGridOrder) {
        if (matches(keys_[function], kind, text))
            return gridCommand;
    }
    return GridCommand::None;
}

GridCommand KeyDispatch::gridKeyDown(int virtualKey) const {
    return gridDispatch(kNamedKey, virtualKey);
}

GridCommand KeyDispatch::gridKeyPress(int character) const {
    return gridDispatch(kCharacterKey, character);
}

KeyRoute KeyDispatch::route(const KeyStroke& stroke, const PlayerKeyState& state,
                            KeyFocus focus) const {
    KeyRoute route;
    // A stroke that edits the search text gives an empty route, so typing there does not set off a
    // player command. Other strokes in the box go on to the window.
    if (focus == KeyFocus::SearchBox && editsText(stroke))
        return route;
    const bool gridFocused = focus == KeyFocus::PlayList;
    route.window = keyDown(stroke.virtualKey, stroke.modifiers, stroke.buttons, state);
    // The grid is asked only when the window left the stroke alone, so a window function wins a
    // named key that both use.
    if (!route.window.consumed() && gridFocused)
        route.grid = gridKeyDown(stroke.virtualKey);
    // One stroke can carry both a key code and a character; the character is tried only if the key
    // was not taken, or one press could act twice.
    if (!route.consumed())
        route.window = keyPress(stroke.character, state);
    if (!route.consumed() && gridFocused)
        route.grid = gridKeyPress(stroke.character);
    // Comes last, so that an assignment of "/" to a player function wins over opening the search.
    if (!route.consumed() && focus == KeyFocus::LibraryTree && stroke.character == '/')
        route.window = command(KeyCommand::Search);
    return route;
}

}  // namespace reelvista::keys

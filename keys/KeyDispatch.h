#pragma once

#include <QString>

#include "keys/KeyMap.h"
#include "keys/KeyStroke.h"

namespace reelvista::keys {

// What a key asks the main window to do.
enum class KeyCommand {
    None,
    VolumeDown,
    VolumeUp,
    PlayList,
    Help,
    FullScreen,
    Stop,
    PlayPause,
    SlowPlay,
    FastPlay,
    KaraokeChannel,
    ExitProgram,
    Search,
    KeyUp,
    KeyDown,
    KeyOriginal,
    TempoUp,
    TempoDown,
    TempoOriginal,
};

// Where the keyboard's focus is, as far as the keys care.
enum class KeyFocus {
    Elsewhere,
    PlayList,     // the play-list grid, which has keys of its own
    LibraryTree,  // "/" there moves to the search box
    SearchBox,    // text typed there stays there
};

// What the play-list grid does with a key the window left alone.
enum class GridCommand { None, MoveUp, MoveDown, Remove };

// The player state the volume and channel keys start from.
struct PlayerKeyState {
    // The karaoke channel last chosen with the channel key: "S", "L" or "R".
    QString channel;
    // The volume track bar's position.
    int volume = 0;
};

// The answer of the window's key handlers. A command other than None consumes the key.
struct KeyAction {
    KeyCommand command = KeyCommand::None;
    // The sound item (1 to 3) a channel key chooses; 0 while no channel letter is set.
    int soundItem = 0;
    // The channel letter after a channel key.
    QString channel;
    // The track bar's position after a volume key.
    int volume = 0;

    bool consumed() const { return command != KeyCommand::None; }
};

// Where one key stroke ends: with the window, with the play-list grid, or nowhere.
struct KeyRoute {
    KeyAction window;
    GridCommand grid = GridCommand::None;

    bool consumed() const { return window.consumed() || grid != GridCommand::None; }
};

inline constexpr int kVolumeStep = 1000;
inline constexpr int kVolumeMaximum = 65535;

int volumeUp(int position);
int volumeDown(int position);
// The channel key's step: S → L → R → S, choosing sound entries 2, 3 and 1.
KeyAction channelStep(const QString& letter);

// The main window's key handling and the play-list grid's own keys, as answers: nothing is
// run here. The window sees every key first; the grid sees only what the window left.
class KeyDispatch {
  public:
    void setKeyMap(const KeyMap& keys) { keys_ = keys; }
    const KeyMap& keyMap() const { return keys_; }

    // The window's key-down event: the fixed keys Ctrl+D, Ctrl+U, Ctrl+L, Ctrl+F and F1, then
    // the named keys of the key map.
    KeyAction keyDown(int virtualKey, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons,
                      const PlayerKeyState& state) const;
    // The window's character event: the character keys of the key map.
    KeyAction keyPress(int character, const PlayerKeyState& state) const;

    GridCommand gridKeyDown(int virtualKey) const;
    GridCommand gridKeyPress(int character) const;

    // The whole way of a stroke: the window's key-down, the grid's key-down when the grid has
    // the focus, the window's character, the grid's character; the first that takes it ends it.
    // A "/" that nothing took moves from the tree to the search box. In the search box, what
    // types or edits text goes to the box, past the key map.
    KeyRoute route(const KeyStroke& stroke, const PlayerKeyState& state, KeyFocus focus) const;
    KeyRoute route(const KeyStroke& stroke, const PlayerKeyState& state, bool gridFocused) const {
        return route(stroke, state, gridFocused ? KeyFocus::PlayList : KeyFocus::Elsewhere);
    }

  private:
    KeyAction run(KeyFunction function, const PlayerKeyState& state) const;
    KeyAction dispatch(const QString& kind, int code, const PlayerKeyState& state) const;
    GridCommand gridDispatch(const QString& kind, int code) const;

    KeyMap keys_;
};

}  // namespace reelvista::keys

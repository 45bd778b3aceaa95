#pragma once

#include <QString>

#include <array>
#include <cstddef>

#include "keys/KeyNames.h"

namespace reelvista::keys {

// The functions a key can be set for, in the order of the key-map file.
enum class KeyFunction {
    FullScreen,
    ExitProgram,
    PlayPause,
    Stop,
    SlowPlay,
    FastPlay,
    KaraokeChannel,
    MainMenu,
    PlayList,
    Back,
    VolumeUp,
    VolumeDown,
    ListUp,
    ListDown,
    ListRemove,
    // Added after the fifteen of the first key-map files, whose files still load: a value they
    // lack takes its default.
    KeyUp,
    KeyDown,
    KeyOriginal,
    TempoUp,
    TempoDown,
    TempoOriginal,
};
inline constexpr std::size_t kKeyFunctionCount = 21;
// The rows of the first key-map files.
inline constexpr std::size_t kFirstKeyFunctionCount = 15;

// One line of the key-map file. The value names are the file's own and do not all say what
// the function does ("Pause" holds the stop key).
struct RemoteKeyRow {
    KeyFunction function;
    const char* valueName;
    // Used when the file lacks the value.
    const char* defaultName;
    // What the settings dialog shows while there is no file at all.
    const char* missingFileName;
};

// The rows in the order of the file.
const std::array<RemoteKeyRow, kKeyFunctionCount>& remoteKeyRows();

// One key code per function, indexed by the function; all empty until loaded.
class KeyMap {
  public:
    const KeyCode& operator[](KeyFunction function) const {
        return codes_[static_cast<std::size_t>(function)];
    }
    KeyCode& operator[](KeyFunction function) { return codes_[static_cast<std::size_t>(function)]; }

    bool operator==(const KeyMap&) const = default;

  private:
    std::array<KeyCode, kKeyFunctionCount> codes_{};
};

// Fills the key map from the key-map file in the program folder, a missing value with its
// row's default. Without a file the key map keeps what it held and the answer is false.
bool LoadRemoteKeys(const QString& programFolder, KeyMap& keys);

}  // namespace reelvista::keys

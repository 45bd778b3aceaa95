#pragma once

#include <QString>

namespace reelvista::platform {

// The user's own folders for settings and data, as the XDG base directory rules name them:
// $XDG_CONFIG_HOME and $XDG_DATA_HOME when they hold absolute paths, otherwise ~/.config and
// ~/.local/share. Empty when the user has no home folder to fall back on.
QString userConfigFolder();
QString userDataFolder();

}  // namespace reelvista::platform

#pragma once

#include <QString>

#include <array>
#include <optional>

#include "keys/KeyMap.h"

namespace reelvista::keys {

// The key names of the fifteen rows, in the order of the file.
using RemoteKeyNames = std::array<QString, kKeyFunctionCount>;

// The key-map file "remote control key.ini" in the program folder: one section "RemoteKey" with
// one line per function, value name = key name, in UTF-8 text.
class RemoteKeyIni {
  public:
    static QString path(const QString& programFolder);

    // The names the file holds, a missing value replaced by its row's default; a file that
    // cannot be read lacks every value. Nothing when there is no file.
    static std::optional<RemoteKeyNames> read(const QString& programFolder);

    // The names shown while there is no file.
    static RemoteKeyNames missingFileNames();

    // Writes each name under its value name as given, creating the file if needed; every other
    // line of the file stays as it was, and a new value goes at the end of the section. Line
    // breaks are left out of a name, since they would end the line. On failure the file is as
    // before and error says why.
    static bool write(const QString& programFolder, const RemoteKeyNames& names, QString* error);
};

}  // namespace reelvista::keys

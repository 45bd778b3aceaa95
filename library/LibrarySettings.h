#pragma once

#include <QString>

#include "library/LibraryLocation.h"
#include "library/PathMap.h"

namespace reelvista::library {

// The library's settings of this machine: section "Library" of "Reelvista.ini" in the settings
// folder. "Server=postgresql://user@host:port/db" puts the library on a PostgreSQL server
// instead of the local file; "PathMap=/srv/songs=>/mnt/songs" says where this machine finds the
// movies whose stored paths begin otherwise.
struct LibrarySettings {
    // The local file, or the server when Server= holds an address.
    LibraryLocation location;
    // Why Server= could not be read, for the user; the location is then the local file, which
    // must not be used in the server's place.
    QString serverProblem;
    PathMap pathMap;
};

inline constexpr QLatin1String kLibrarySettingsFile{"Reelvista.ini"};
inline constexpr QLatin1String kLibrarySection{"Library"};

// Reads the settings from the folders (each ending with the separator); a missing file or key
// leaves the local library file in the library folder and no path map.
LibrarySettings loadLibrarySettings(const QString& settingsFolder, const QString& libraryFolder);

// The location a library text names: a PostgreSQL address, or else a file path.
struct LocationParse {
    LibraryLocation location;
    QString problem;
};
LocationParse locationFromText(const QString& text);

}  // namespace reelvista::library

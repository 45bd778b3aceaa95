#pragma once

#include <QString>

namespace reelvista::library {

// Compacts the library file: deletes a compaction target left from an earlier run, writes a
// compacted copy of the database to the target and copies it over the database. The target
// stays until the next compaction. Returns false on any failure; the database file is then
// unchanged. No connection may hold the file open.
bool compactLibraryFile(const QString& databaseFile);

}  // namespace reelvista::library

#pragma once

#include <QString>

namespace reelvista::library {

// Compacts the library file: deletes a compaction target left from an earlier run, writes a
// compacted copy of the database to the target, copies it over the database and removes the
// target. Returns false on any failure; the database file is then
// unchanged. No connection may hold the file open.
bool compactLibraryFile(const QString& databaseFile);

}  // namespace reelvista::library

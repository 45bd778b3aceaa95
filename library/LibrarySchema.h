#pragma once

class QSqlDatabase;

namespace reelvista::library {

// The page size of new library files and of compacted ones. Reading the whole library, as the
// tree does, takes a quarter of the page reads that 1 KB pages would.
inline constexpr int kLibraryPageSize = 4096;

// Creates the three empty library tables and their indexes on an open, empty database.
// Throws LibraryError.
void createLibrarySchema(QSqlDatabase& database);

}  // namespace reelvista::library

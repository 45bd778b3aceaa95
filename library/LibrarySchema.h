#pragma once

class QSqlDatabase;

namespace reelvista::library {

// Creates the three empty library tables and their indexes on an open, empty database.
// Throws LibraryError.
void createLibrarySchema(QSqlDatabase& database);

}  // namespace reelvista::library

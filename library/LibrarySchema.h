#pragma once

#include <QLatin1String>
#include <QStringList>

class QSqlDatabase;

namespace reelvista::library {

// The page size of new library files and of compacted ones. Reading the whole library, as the
// tree does, takes a quarter of the page reads that 1 KB pages would.
inline constexpr int kLibraryPageSize = 4096;

// The version of the tables' layout this program reads and writes. A file keeps it as its user
// version, a server in the table ReelvistaLibrary; libraries made before there was a number
// have the three tables and no number, which counts as version 0.
inline constexpr int kLibrarySchemaVersion = 1;

// The names of the three tables: those the library is read from, and those a build fills
// beside them before it puts them in their place.
struct LibraryTables {
    QLatin1String genre;
    QLatin1String artist;
    QLatin1String movie;
};
inline constexpr LibraryTables kLibraryTables{QLatin1String("Genre"), QLatin1String("Artist"),
                                              QLatin1String("Movie")};
inline constexpr LibraryTables kBuildTables{
    QLatin1String("BuildGenre"), QLatin1String("BuildArtist"), QLatin1String("BuildMovie")};

// Creates the three empty library tables and their indexes on an open, empty library file, with
// the version number. Throws LibraryError.
void createLibrarySchema(QSqlDatabase& database);

// Makes sure the open database holds the library in this program's layout: the tables are
// created on first use (when the database holds no tables at all) and a library of an older
// version is brought up to date; nothing is written when `mayWrite` is false. Throws
// LibraryError, without writing anything, when the database holds tables of something else or
// a library of a newer version.
void ensureLibrarySchema(QSqlDatabase& database, bool mayWrite);

// The statements that make a table set, for a build's new tables (with only the indexes its
// lookups need) and for the library's own.
QStringList tableStatements(const QSqlDatabase& database, const LibraryTables& tables);
// The statements that give the library's tables their indexes, once filled.
QStringList indexStatements(const QSqlDatabase& database, const LibraryTables& tables);

bool isServer(const QSqlDatabase& database);

}  // namespace reelvista::library

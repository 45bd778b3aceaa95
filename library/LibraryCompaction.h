#pragma once

#include <QString>

class QSqlDatabase;

namespace reelvista::library {

// Compacts the library file in place: the pages that earlier builds freed are given back and
// each table's pages laid out together. Readers of the file may go on reading meanwhile, each
// the library as it was when its reading began; the file is never replaced under them. A file
// of another page size gets the library's page size when no one else has it open. A compaction
// target that an earlier version left beside the library is deleted. Returns false on any
// failure; the library is then unchanged. A missing file is not created.
bool compactLibraryFile(const QString& databaseFile);

// Deletes the compaction target that earlier versions compacted into beside the library, when
// a crash left one there.
void removeCompactionLeftover(const QString& databaseFile);

// Whether compacting the open library before a rebuild gives the disk back anything lasting.
// A rebuild writes its new tables into the pages the last one freed before it takes new ones,
// so that pays only when more pages are free than in use (the library has become smaller), or
// when the file's pages are not of the library's size. False when the file cannot be asked.
bool compactionPaysBeforeRebuild(QSqlDatabase& database);

}  // namespace reelvista::library

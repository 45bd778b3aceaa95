#pragma once

#include <QString>

namespace reelvista::library {

// Compacts the library file in place: the pages that earlier builds freed are given back and
// each table's pages laid out together. Readers of the file may go on reading meanwhile, each
// the library as it was when its reading began; the file is never replaced under them. A file
// of another page size gets the library's page size when no one else has it open. A compaction
// target that an earlier version left beside the library is deleted. Returns false on any
// failure; the library is then unchanged. A missing file is not created.
bool compactLibraryFile(const QString& databaseFile);

}  // namespace reelvista::library

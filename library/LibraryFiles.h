#pragma once

#include <QLatin1String>
#include <QString>

namespace reelvista::library {

// The library database file in the program's folder.
inline constexpr QLatin1String DBFileName{"MovieDataBaseEN.db"};

// The connection text of the library: the database file in the given program folder (which
// ends with the path separator).
QString connectionText(const QString& programFolder);

// Where the compaction writes its copy: "New" + the file name, beside the database.
QString compactionTargetFor(const QString& databaseFile);

}  // namespace reelvista::library

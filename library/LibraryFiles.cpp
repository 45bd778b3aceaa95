/*
 * Builds both paths from text alone, without looking at the disk: "/data/a.db" gives
 * "/data/Newa.db" as the compaction target.
 */
#include "library/LibraryFiles.h"

#include <QDir>
#include <QFileInfo>

namespace reelvista::library {

QString connectionText(const QString& programFolder) {
    return programFolder + DBFileName;
}

QString compactionTargetFor(const QString& databaseFile) {
    const QFileInfo file(databaseFile);
    return file.dir().filePath(QStringLiteral("New") + file.fileName());
}

}  // namespace reelvista::library

#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>

namespace reelvista::test {

// Copies a disc folder (files and sub-folders) into an existing folder; false when a file
// could not be copied.
inline bool copyDisc(const QString& from, const QString& to) {
    QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

}  // namespace reelvista::test

#pragma once

#include <QByteArray>
#include <QString>

namespace reelvista::platform {

// Replaces the file with the bytes in one step: they are written to a new file beside it, which
// is renamed over the old one only once every byte is on the disk. A failed write (a full
// disk, a folder that cannot be written) leaves the old file as it was. The reason goes to
// `error` when the write fails.
bool replaceFileContent(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Whether the disk that holds the path has almost no room left.
bool diskAlmostFull(const QString& path);

}  // namespace reelvista::platform

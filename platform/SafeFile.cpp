#include "platform/SafeFile.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>

namespace reelvista::platform {

namespace {

// Below this a disk counts as full: a write of a few pages no longer fits.
constexpr qint64 kAlmostFullBytes = 1 << 20;

}  // namespace

bool replaceFileContent(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    // Unbuffered, each write reports its own failure; a buffered one fails only at the flush
    // inside commit(), which renames the empty new file over the old one all the same.
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    int writeErrno = 0;
    if (written) {
        errno = 0;
        written = file.write(bytes) == bytes.size();
        writeErrno = errno;
        if (written)
            written = file.commit();
        else
            file.cancelWriting();
    }
    if (!written && error) {
        if (writeErrno == ENOSPC || diskAlmostFull(QFileInfo(path).path()))
            *error = QStringLiteral("磁盘已满");
        else if (writeErrno != 0)
            *error = QString::fromLocal8Bit(std::strerror(writeErrno));
        else
            *error = file.errorString();
    }
    return written;
}

bool diskAlmostFull(const QString& path) {
    QStorageInfo storage(QFileInfo(path).absoluteFilePath());
    if (!storage.isValid())
        storage.setPath(QFileInfo(path).absolutePath());
    return storage.isValid() && storage.isReady() && !storage.isReadOnly() &&
           storage.bytesAvailable() >= 0 && storage.bytesAvailable() < kAlmostFullBytes;
}

}  // namespace reelvista::platform

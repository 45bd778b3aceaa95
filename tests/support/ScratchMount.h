#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/mount.h>

namespace reelvista::test {

// A small memory file system mounted on a folder for the life of the object: a disk that
// fills up, or a folder that can be made read-only even for root. Needs the right to mount
// (root here); mounted() is false otherwise, and error() says why.
class ScratchMount {
  public:
    ScratchMount(const QString& folder, qint64 bytes) : folder_(QFile::encodeName(folder)) {
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        if (::mount("tmpfs", folder_.constData(), "tmpfs", 0, options.constData()) == 0)
            mounted_ = true;
        else
            error_ = std::strerror(errno);
    }
    ~ScratchMount() {
        if (mounted_)
            ::umount2(folder_.constData(), MNT_DETACH);
    }
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }

    bool makeReadOnly() {
        if (::mount(nullptr, folder_.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0)
            return true;
        error_ = std::strerror(errno);
        return false;
    }

  private:
    QByteArray folder_;
    bool mounted_ = false;
    std::string error_;
};

}  // namespace reelvista::test

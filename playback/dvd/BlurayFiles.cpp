/*
 * libbluray's file and folder requests are served from a folder through two callbacks that
 * openDisc() registers. Each callback maps the requested name to a real path with resolve() and
 * returns null if nothing of the right kind is there. Otherwise it hands out a heap object whose
 * handle holds the functions libbluray calls from then on; the close function ends that object.
 */
#include "playback/dvd/BlurayFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <libbluray/filesystem.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace reelvista::playback::dvd {

namespace {

// libbluray frees what it opened through the close function it finds in the handle: each
// handle is the first member of the object that owns its descriptor, so close can delete it.
struct OpenFile {
    BD_FILE_H handle{};
    int fd = -1;

    explicit OpenFile(int descriptor) : fd(descriptor) {
        handle.internal = this;
        handle.close = [](BD_FILE_H* file) { delete static_cast<OpenFile*>(file->internal); };
        handle.seek = [](BD_FILE_H* file, int64_t offset, int32_t origin) -> int64_t {
            return ::lseek(static_cast<OpenFile*>(file->internal)->fd, offset, origin);
        };
        handle.tell = [](BD_FILE_H* file) -> int64_t {
            return ::lseek(static_cast<OpenFile*>(file->internal)->fd, 0, SEEK_CUR);
        };
        handle.read = [](BD_FILE_H* file, uint8_t* buffer, int64_t size) -> int64_t {
            const int fd = static_cast<OpenFile*>(file->internal)->fd;
            int64_t done = 0;
            // One read() may bring less than asked, so it repeats until the size is met or the
            // file ends: 6144 asked, 4096 and then 2048 read, gives 6144.
            while (done < size) {
                const ssize_t got = ::read(fd, buffer + done, size_t(size - done));
                if (got < 0 && errno == EINTR)
                    continue;
                // After an error the bytes already read are still returned; -1 is for a failure
                // before the first byte.
                if (got < 0)
                    return done > 0 ? done : -1;
                if (got == 0)
                    break;
                done += got;
            }
            return done;
        };
        handle.write = [](BD_FILE_H*, const uint8_t*, int64_t) -> int64_t { return -1; };
    }
    ~OpenFile() { ::close(fd); }
    // A copy would close the same descriptor twice, and its handle would still point to the first
    // object.
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
};

// The names are taken once at opening, so changes in the folder do not disturb a listing under
// way.
struct OpenDir {
    BD_DIR_H handle{};
    std::vector<QByteArray> names;
    size_t next = 0;

    explicit OpenDir(const QStringList& entries) {
        for (const QString& entry : entries)
            names.push_back(QFile::encodeName(entry));
        handle.internal = this;
        handle.close = [](BD_DIR_H* dir) { delete static_cast<OpenDir*>(dir->internal); };
        handle.read = [](BD_DIR_H* dir, BD_DIRENT* entry) -> int {
            auto* self = static_cast<OpenDir*>(dir->internal);
            if (self->next >= self->names.size())
                return 1;
            const QByteArray& name = self->names[self->next++];
            // Longer names are cut to leave room for the closing zero byte.
            const size_t length = std::min<size_t>(name.size(), sizeof(entry->d_name) - 1);
            std::memcpy(entry->d_name, name.constData(), length);
            entry->d_name[length] = '\0';
            return 0;
        };
    }
};

}  // namespace

// Walks down from the root one part at a time. An empty relative path has no parts and gives the
// root itself.
QString BlurayFiles::resolve(const QString& relative) const {
    QString path = root_;
    for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..") || part == QLatin1String("."))
            return {};
        const QString exact = path + QLatin1Char('/') + part;
        // The exact spelling wins without listing the folder, also when two entries differ only in
        // case.
        if (QFileInfo::exists(exact)) {
            path = exact;
            continue;
        }
        const QStringList entries =
            QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const auto match = std::find_if(entries.begin(), entries.end(), [&](const QString& entry) {
            return entry.compare(part, Qt::CaseInsensitive) == 0;
        });
        if (match == entries.end())
            return {};
        // The name as found on disk is taken: asked for "stream", a folder "STREAM" makes the path
        // go on with "STREAM".
        path += QLatin1Char('/') + *match;
    }
    return path;
}

bool BlurayFiles::openDisc(BLURAY* bd) {
    auto openDir = [](void* self, const char* relative) -> BD_DIR_H* {
        const QString path = static_cast<BlurayFiles*>(self)->resolve(QFile::decodeName(relative));
        if (path.isEmpty() || !QFileInfo(path).isDir())
            return nullptr;
        auto dir = std::make_unique<OpenDir>(
            QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        return &dir.release()->handle;  // libbluray closes it
    };
    auto openFile = [](void* self, const char* relative) -> BD_FILE_H* {
        const QString path = static_cast<BlurayFiles*>(self)->resolve(QFile::decodeName(relative));
        if (path.isEmpty() || !QFileInfo(path).isFile())
            return nullptr;
        // O_CLOEXEC keeps the descriptor out of programs started while the file is open.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return nullptr;
        auto file = std::make_unique<OpenFile>(fd);
        return &file.release()->handle;  // libbluray closes it
    };
    return bd_open_files(bd, this, openDir, openFile) == 1;
}

}  // namespace reelvista::playback::dvd

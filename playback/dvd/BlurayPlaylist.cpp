/*
 * open() checks the shape of the path, opens the disc folder, checks every clip and then selects
 * the playlist; a failing step returns null with a reason, and the half-built object closes its
 * handle. Afterwards read(), seekBytes() and seekTime() move the one reading position that the
 * handle keeps, under one mutex. libbluray's ticks are turned into milliseconds here, so callers
 * deal in milliseconds and bytes.
 */
#include "playback/dvd/BlurayPlaylist.h"

#include <QDir>
#include <QFileInfo>

#include <libbluray/log_control.h>

#include "platform/LogCategories.h"

namespace reelvista::playback::dvd {

namespace {

constexpr qint64 kTicksPerMs = 90;  // libbluray's times run at 90 kHz

struct FreeTitleInfo {
    void operator()(BLURAY_TITLE_INFO* info) const { bd_free_title_info(info); }
};

void logFromLibrary(const char* message) {
    qCDebug(lcGraph, "libbluray: %s", QByteArray(message).trimmed().constData());
}

bool fail(QString* error, const QString& text) {
    qCDebug(lcGraph) << text;
    if (error)
        *error = text;
    return false;
}

}  // namespace

bool BlurayPlaylist::isPlaylistPath(const QString& path) {
    return path.endsWith(QLatin1String(".mpls"), Qt::CaseInsensitive);
}

BlurayPlaylist::BlurayPlaylist(const QString& root) : files_(root) {}

// Members are destroyed in reverse order of declaration, so bd_ closes while files_, which it
// reads through, still exists.
BlurayPlaylist::~BlurayPlaylist() = default;

std::unique_ptr<BlurayPlaylist> BlurayPlaylist::open(const QString& path, QString* error) {
    static std::once_flag logging;
    // The handler is global to the library, so it is set once for the process.
    std::call_once(logging, [] { bd_set_debug_handler(logFromLibrary); });

    const QFileInfo file(path);
    if (!isPlaylistPath(path) || !file.isFile()) {
        fail(error, QStringLiteral("The Blu-ray playlist %1 does not exist.").arg(path));
        return nullptr;
    }
    bool numbered = false;
    const uint number = file.completeBaseName().toUInt(&numbered);
    QDir folder = file.absoluteDir();
    // Each cdUp() runs only after the name before it matched, so on success folder has moved from
    // PLAYLIST through BDMV to the disc root used below.
    const bool inPlaylistFolder =
        folder.dirName().compare(QLatin1String("PLAYLIST"), Qt::CaseInsensitive) == 0 &&
        folder.cdUp() &&
        folder.dirName().compare(QLatin1String("BDMV"), Qt::CaseInsensitive) == 0 && folder.cdUp();
    // The length check matters because "1.mpls" parses to the same number as "00001.mpls".
    if (!numbered || file.completeBaseName().size() != 5 || !inPlaylistFolder) {
        fail(error, QStringLiteral("%1 is not the playlist of a Blu-ray folder.").arg(path));
        return nullptr;
    }

    std::unique_ptr<BlurayPlaylist> playlist(new BlurayPlaylist(folder.absolutePath()));
    playlist->bd_.reset(bd_init());
    // The object is already on the heap here, so the address of files_ that libbluray keeps stays
    // the same when the pointer is returned.
    if (!playlist->bd_ || !playlist->files_.openDisc(playlist->bd_.get())) {
        fail(error, QStringLiteral("libbluray cannot open the folder %1.").arg(folder.path()));
        return nullptr;
    }
    const std::unique_ptr<BLURAY_TITLE_INFO, FreeTitleInfo> info(
        bd_get_playlist_info(playlist->bd_.get(), number, 0));
    if (!info || info->clip_count == 0) {
        fail(error, QStringLiteral("The Blu-ray playlist %1 cannot be read.").arg(path));
        return nullptr;
    }
    for (uint32_t i = 0; i < info->clip_count; ++i) {
        const BLURAY_CLIP_INFO& clip = info->clips[i];
        const QString name = QString::fromLatin1(clip.clip_id, qstrnlen(clip.clip_id, 5));
        if (clip.pkt_count == 0) {
            fail(error, QStringLiteral("The information of clip %1 is missing.").arg(name));
            return nullptr;
        }
        if (playlist->files_.resolve(QStringLiteral("BDMV/STREAM/%1.m2ts").arg(name)).isEmpty()) {
            fail(error, QStringLiteral("Clip %1 of the playlist is missing.").arg(name));
            return nullptr;
        }
        // An in time of 900000 and an out time of 6300000 make 5400000 ticks, a length of 60000
        // ms.
        playlist->clips_.append({name, qint64(clip.start_time) / kTicksPerMs,
                                 qint64(clip.out_time - clip.in_time) / kTicksPerMs});
    }
    // The size is that of the selected playlist, so it can be asked for only after selecting.
    if (!bd_select_playlist(playlist->bd_.get(), number) ||
        bd_get_title_size(playlist->bd_.get()) == 0) {
        fail(error, QStringLiteral("The Blu-ray playlist %1 cannot be played.").arg(path));
        return nullptr;
    }
    playlist->size_ = bd_get_title_size(playlist->bd_.get());
    playlist->durationMs_ = qint64(info->duration) / kTicksPerMs;
    return playlist;
}

int BlurayPlaylist::read(unsigned char* buffer, int length) {
    const std::lock_guard lock(lock_);
    return bd_read(bd_.get(), buffer, length);
}

std::optional<qint64> BlurayPlaylist::seekBytes(quint64 position) {
    // The lock covers both the seek and the time query, so no other thread can move the reading
    // between them.
    const std::lock_guard lock(lock_);
    if (position > size_ || bd_seek(bd_.get(), position) < 0)
        return std::nullopt;
    return qint64(bd_tell_time(bd_.get())) / kTicksPerMs;
}

std::optional<BlurayPlaylist::SeekPoint> BlurayPlaylist::seekTime(qint64 ms) {
    const std::lock_guard lock(lock_);
    // Bounded before scaling: 61000 ms in a playlist of 60000 ms becomes 5400000 ticks.
    const int64_t bytes =
        bd_seek_time(bd_.get(), quint64(qBound<qint64>(0, ms, durationMs_)) * kTicksPerMs);
    if (bytes < 0)
        return std::nullopt;
    return SeekPoint{quint64(bytes), qint64(bd_tell_time(bd_.get())) / kTicksPerMs};
}

}  // namespace reelvista::playback::dvd

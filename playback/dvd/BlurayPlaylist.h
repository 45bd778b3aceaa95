#pragma once

#include <QString>
#include <QStringList>

#include <libbluray/bluray.h>

#include <memory>
#include <mutex>
#include <optional>

#include "playback/dvd/BlurayFiles.h"

namespace reelvista::playback::dvd {

// One movie playlist of a Blu-ray folder, opened with libbluray from the path of its file
// (ROOT/BDMV/PLAYLIST/00000.MPLS, any case): its clips read as one transport stream of
// 192-byte packets, in the order the playlist plays them. Reading and seeking may come from
// several threads; each call holds the disc for its duration.
class BlurayPlaylist {
  public:
    struct Clip {
        QString name;        // the clip's file name without extension, "00001"
        qint64 startMs = 0;  // where it starts in the playlist
        qint64 lengthMs = 0;
    };

    // The playlist of that file, or nothing with the reason in error: no such playlist, a
    // playlist libbluray cannot read, a clip without its information or stream file.
    static std::unique_ptr<BlurayPlaylist> open(const QString& path, QString* error = nullptr);

    // Whether a path names a playlist file (ends in ".mpls", any case).
    static bool isPlaylistPath(const QString& path);

    ~BlurayPlaylist();
    BlurayPlaylist(const BlurayPlaylist&) = delete;
    BlurayPlaylist& operator=(const BlurayPlaylist&) = delete;

    qint64 durationMs() const { return durationMs_; }
    const QList<Clip>& clips() const { return clips_; }
    // Bytes of all clips together, as read.
    quint64 size() const { return size_; }

    // The next bytes (whole 6144-byte units where the buffer allows): the count, 0 at the end,
    // -1 when a clip cannot be read.
    int read(unsigned char* buffer, int length);
    // Moves the reading to a byte position (rounded down to a unit); gives the time in the
    // playlist where the reading now starts, or nothing when it cannot move there.
    std::optional<qint64> seekBytes(quint64 position);
    // Moves the reading to the entry point at or before a time; gives its byte position and the
    // time the entry point has in the playlist.
    struct SeekPoint {
        quint64 bytes = 0;
        qint64 ms = 0;
    };
    std::optional<SeekPoint> seekTime(qint64 ms);

  private:
    struct Close {
        void operator()(BLURAY* bd) const { bd_close(bd); }
    };
    explicit BlurayPlaylist(const QString& root);

    BlurayFiles files_;  // libbluray reads through it until the handle is closed
    std::mutex lock_;
    std::unique_ptr<BLURAY, Close> bd_;
    qint64 durationMs_ = 0;
    quint64 size_ = 0;
    QList<Clip> clips_;
};

}  // namespace reelvista::playback::dvd

#pragma once

#include <QHash>
#include <QString>

#include <optional>

#include "songs/SongSettings.h"

namespace reelvista::songs {

// What each song remembers, by its path, in a small SQLite file of its own: apart from the
// library, whose rebuild empties its tables. One store is used from one thread at a time, the
// thread that opened it.
class SongMemoryStore {
  public:
    // "SongMemory.db".
    static const QString kFileName;

    explicit SongMemoryStore(QString file);
    ~SongMemoryStore();
    SongMemoryStore(const SongMemoryStore&) = delete;
    SongMemoryStore& operator=(const SongMemoryStore&) = delete;

    // Opens the file, making it when there is none. A file that is damaged or not such a store
    // is set aside under a name of its own (warning says where) and a new one takes its
    // place. False, with the reason in warning, when no store can be had.
    bool open(QString* warning);
    bool isOpen() const { return open_; }
    // Where a damaged file was put; empty when none was.
    const QString& setAside() const { return setAside_; }

    // Every song's settings; the songs whose files no longer exist are forgotten on the way.
    QHash<QString, SongSettings> recallAll();
    std::optional<SongSettings> recall(const QString& path);
    // Keeps the settings of the song; settings that are the song's own forget it.
    bool remember(const QString& path, const SongSettings& settings);

  private:
    bool openFile(QString* error);
    bool prepare(QString* error);
    void close();
    bool forget(const QString& path);

    QString file_;
    QString connection_;
    QString setAside_;
    bool open_ = false;
};

}  // namespace reelvista::songs

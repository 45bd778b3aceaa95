/*
 * Keeps one row of settings per song path in a SQLite file, reached through a Qt connection that
 * is looked up by name for each operation. Opening connects, then checks the file and makes the
 * table when it is new; if either step fails on an existing file, that file is renamed and both
 * steps run once more on a fresh one. Recalling and remembering do nothing until opening has
 * succeeded. A song at its own settings has no row, so remembering those deletes.
 */
#include "songs/SongMemoryStore.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace reelvista::songs {

const QString SongMemoryStore::kFileName = QStringLiteral("SongMemory.db");

namespace {

constexpr int kSchemaVersion = 1;

// Qt registers connections by name for the whole process, and adding a name again replaces the
// earlier connection, so each store takes its own: SongMemory1, then SongMemory2. The counter is
// atomic so that stores made on different threads still differ.
QString nextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("SongMemory%1").arg(++counter);
}

}  // namespace

SongMemoryStore::SongMemoryStore(QString file)
    : file_(std::move(file)), connection_(nextConnectionName()) {}

SongMemoryStore::~SongMemoryStore() {
    close();
}

void SongMemoryStore::close() {
    if (!QSqlDatabase::contains(connection_))
        return;
    {
        // The handle gets its own block because removeDatabase() needs every handle on the
        // connection gone first. Passing false keeps the lookup from reopening a connection that
        // is about to be closed.
        QSqlDatabase database = QSqlDatabase::database(connection_, false);
        database.close();
    }
    QSqlDatabase::removeDatabase(connection_);
    open_ = false;
}

bool SongMemoryStore::open(QString* warning) {
    QString error;
    if (openFile(&error) && prepare(&error)) {
        open_ = true;
        return true;
    }
    // Releases the file before the rename and frees the connection name, which openFile()
    // registers again.
    close();
    // With no file on disk there is nothing to set aside, and a second try would meet the same
    // obstacle.
    if (!QFileInfo::exists(file_)) {
        if (warning)
            *warning = error;
        return false;
    }
    // Set aside, never deleted: the user may want it back.
    const QString aside = file_ + QStringLiteral(".damaged-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // QFile::rename() does not overwrite, so a second file set aside within the same second fails
    // here and leaves the first intact.
    if (!QFile::rename(file_, aside)) {
        if (warning)
            *warning = QStringLiteral("歌曲记忆文件“%1”已损坏，且无法移开：%2").arg(file_, error);
        return false;
    }
    setAside_ = aside;
    if (warning)
        *warning =
            QStringLiteral("歌曲记忆文件已损坏，已移至“%1”，每首歌的设置将重新记忆。").arg(aside);
    QString again;
    if (openFile(&again) && prepare(&again)) {
        open_ = true;
        return true;
    }
    close();
    return false;
}

bool SongMemoryStore::openFile(QString* error) {
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    database.setDatabaseName(file_);
    if (!database.open()) {
        *error = database.lastError().text();
        return false;
    }
    return true;
}

bool SongMemoryStore::prepare(QString* error) {
    QSqlDatabase database = QSqlDatabase::database(connection_, false);
    QSqlQuery query(database);
    // A file that is not a database fails its first read.
    if (!query.exec(QStringLiteral("PRAGMA quick_check")) || !query.next() ||
        query.value(0).toString() != QLatin1String("ok")) {
        *error = query.lastError().text().isEmpty() ? QStringLiteral("quick_check failed")
                                                    : query.lastError().text();
        return false;
    }
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        *error = query.lastError().text();
        return false;
    }
    const int version = query.value(0).toInt();
    if (version == kSchemaVersion) {
        // The table must be as it was made.
        if (query.exec(QStringLiteral(
                "SELECT Path, SoundItem, Semitones, TempoPercent FROM Song LIMIT 1")))
            return true;
        *error = query.lastError().text();
        return false;
    }
    // A new file reads as version 0 and gets its table below; any other number, such as 2, makes
    // open() set the file aside.
    if (version != 0) {
        *error = QStringLiteral("unknown version %1").arg(version);
        return false;
    }
    // The version is written last, so a failed CREATE TABLE leaves the file at 0.
    const bool made =
        query.exec(QStringLiteral("CREATE TABLE Song (Path TEXT PRIMARY KEY NOT NULL, "
                                  "SoundItem INTEGER NOT NULL, Semitones INTEGER NOT NULL, "
                                  "TempoPercent INTEGER NOT NULL)")) &&
        query.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
    if (!made)
        *error = query.lastError().text();
    return made;
}

QHash<QString, SongSettings> SongMemoryStore::recallAll() {
    QHash<QString, SongSettings> all;
    if (!open_)
        return all;
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    if (!query.exec(QStringLiteral("SELECT Path, SoundItem, Semitones, TempoPercent FROM Song")))
        return all;
    QStringList gone;
    while (query.next()) {
        const QString path = query.value(0).toString();
        if (!QFileInfo::exists(path)) {
            gone << path;
            continue;
        }
        all.insert(path, {query.value(1).toInt(), query.value(2).toInt(), query.value(3).toInt()});
    }
    // Ends the SELECT before the deletes, so rows are not removed from the table while it is still
    // being read.
    query.finish();
    for (const QString& path : std::as_const(gone))
        forget(path);
    return all;
}

std::optional<SongSettings> SongMemoryStore::recall(const QString& path) {
    if (!open_)
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    query.prepare(
        QStringLiteral("SELECT SoundItem, Semitones, TempoPercent FROM Song WHERE Path = ?"));
    query.addBindValue(path);
    if (!query.exec() || !query.next())
        return std::nullopt;
    return SongSettings{query.value(0).toInt(), query.value(1).toInt(), query.value(2).toInt()};
}

bool SongMemoryStore::remember(const QString& path, const SongSettings& settings) {
    if (!open_)
        return false;
    // Succeeds even when the song had no row, since a DELETE that matches nothing is no error.
    if (settings.isOwn())
        return forget(path);
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    query.prepare(
        QStringLiteral("INSERT OR REPLACE INTO Song (Path, SoundItem, Semitones, "
                       "TempoPercent) VALUES (?, ?, ?, ?)"));
    query.addBindValue(path);
    query.addBindValue(settings.soundItem);
    query.addBindValue(settings.semitones);
    query.addBindValue(settings.tempoPercent);
    return query.exec();
}

// Does not check open_ itself; both callers have done so.
bool SongMemoryStore::forget(const QString& path) {
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    query.prepare(QStringLiteral("DELETE FROM Song WHERE Path = ?"));
    query.addBindValue(path);
    return query.exec();
}

}  // namespace reelvista::songs

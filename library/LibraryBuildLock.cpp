/*
 * Keeps a second build out of a library by taking a lock in the constructor, without waiting, and
 * giving it back in the destructor. A library file uses a QLockFile; a server uses an advisory
 * lock of the connection's session, after which the holder writes itself into the "builder" row. A
 * refused build reads the holder from the lock file or that row for its message. The connection is
 * held by reference and must outlive the lock.
 */
#include "library/LibraryBuildLock.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>

#include <chrono>

#include "library/LibraryConnection.h"
#include "library/LibraryError.h"
#include "platform/LogCategories.h"

namespace reelvista::library {

namespace {

// The key of the build's lock on a server (a session-wide advisory lock).
constexpr qint64 kBuildLockKey = 0x5265656c76697332;  // "Reelvis2"
// A build that has been running a whole day is taken for one that crashed on another machine.
constexpr auto kStaleAfter = std::chrono::hours(24);

const QString kLockFailed = QStringLiteral("无法锁定电影数据库");

// lockServer splits this at the first bar: "studio|412" gives the machine "studio" and process
// 412.
QString thisBuilder() {
    return QStringLiteral("%1|%2")
        .arg(QSysInfo::machineHostName())
        .arg(QCoreApplication::applicationPid());
}

}  // namespace

// An empty machine or a process of 0 means the holder could not be found out; the text then says
// another machine or leaves the process out.
QString buildRunsElsewhereText(const QString& machine, qint64 process) {
    const QString where = machine.isEmpty() ? QStringLiteral("另一台机器") : machine;
    const QString what = process > 0 ? QStringLiteral("（进程 %1）").arg(process) : QString();
    return QStringLiteral("电影数据库正在由 %1%2 建立，同时只能有一个建立。请等它完成后再试。")
        .arg(where, what);
}

LibraryBuildLock::LibraryBuildLock(LibraryConnection& connection) : connection_(connection) {
    if (connection.isServer()) {
        lockServer();
        return;
    }
    file_ = std::make_unique<QLockFile>(connection.databaseFile() + QStringLiteral(".lock"));
    file_->setStaleLockTime(kStaleAfter);
    if (file_->tryLock(0))
        return;
    // The error and the holder's details are read before the reset, which destroys the object they
    // come from.
    const QLockFile::LockError error = file_->error();
    qint64 pid = 0;
    QString host;
    QString application;
    file_->getLockInfo(&pid, &host, &application);
    file_.reset();
    // This error means that another holder has the lock; other errors mean the lock file itself
    // could not be made.
    if (error == QLockFile::LockFailedError)
        throw LibraryError(buildRunsElsewhereText(host, pid));
    throw LibraryError(kLockFailed + QStringLiteral("：锁文件无法写入。"));
}

void LibraryBuildLock::lockServer() {
    QSqlDatabase& database = connection_.database();
    QSqlQuery query(database);
    // The try form answers false at once when another session holds the lock, where the plain form
    // would wait.
    if (!query.exec(QStringLiteral("SELECT pg_try_advisory_lock(%1)").arg(kBuildLockKey)) ||
        !query.next())
        throwSqlError(query.lastError(), kLockFailed, database);
    if (!query.value(0).toBool()) {
        // The lock alone decides the refusal; the row only names the holder. If it cannot be read,
        // the machine stays empty and the process becomes 0.
        QSqlQuery who(database);
        QString builder;
        if (who.exec(QStringLiteral("SELECT value FROM ReelvistaLibrary WHERE name = 'builder'")) &&
            who.next())
            builder = who.value(0).toString();
        throw LibraryError(
            buildRunsElsewhereText(builder.section(QLatin1Char('|'), 0, 0),
                                   builder.section(QLatin1Char('|'), 1).toLongLong()));
    }
    serverLocked_ = true;
    QSqlQuery mark(database);
    // A row left by an earlier build is overwritten, as the destructor does not remove it.
    mark.prepare(
        QStringLiteral("INSERT INTO ReelvistaLibrary (name, value) VALUES ('builder', ?) "
                       "ON CONFLICT (name) DO UPDATE SET value = EXCLUDED.value"));
    mark.addBindValue(thisBuilder());
    if (!mark.exec()) {
        // The error is copied before another statement runs. The unlock is done by hand because a
        // constructor that throws never reaches its destructor, and the session would go on
        // holding the lock.
        const QSqlError error = mark.lastError();
        QSqlQuery(database).exec(
            QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(kBuildLockKey));
        serverLocked_ = false;
        throwSqlError(error, kLockFailed, database);
    }
}

LibraryBuildLock::~LibraryBuildLock() {
    if (file_)
        file_->unlock();
    // A session that was lost took its lock with it.
    if (serverLocked_ && connection_.isOpen())
        QSqlQuery(connection_.database())
            .exec(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(kBuildLockKey));
}

}  // namespace reelvista::library

#include "library/LibraryConnection.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include "library/LibraryError.h"
#include "library/LibrarySchema.h"
#include "library/ServerProbe.h"
#include "platform/LogCategories.h"

namespace reelvista::library {

namespace {

const QString kCannotOpen = QStringLiteral("无法打开数据库");
const QString kFileDriver = QStringLiteral("QSQLITE");
const QString kServerDriver = QStringLiteral("QPSQL");
// Seconds the client library waits for a server that does not answer.
constexpr int kConnectTimeoutSeconds = 5;

// With a write-ahead log a commit appends only the pages it changed, and the disk is flushed
// only when the log is copied back into the file; a crash still leaves a consistent library.
// Copying back every 10,000 pages instead of every 1,000 keeps the flushes few when the disk is
// busy. Readers read from the log while a build writes, each the library as it was when its
// reading began.
void applyConnectionSettings(QSqlDatabase& database, bool fresh) {
    QSqlQuery query(database);
    QStringList pragmas = {QStringLiteral("PRAGMA journal_mode = WAL"),
                           QStringLiteral("PRAGMA synchronous = NORMAL"),
                           QStringLiteral("PRAGMA wal_autocheckpoint = 10000")};
    // The page size can only be chosen before the first table exists.
    if (fresh)
        pragmas.prepend(QStringLiteral("PRAGMA page_size = %1").arg(kLibraryPageSize));
    for (const QString& pragma : pragmas) {
        if (!query.exec(pragma))
            throwSqlError(query.lastError(), kCannotOpen);
    }
}

// A connection setting of the address as the client library reads it: the value quoted.
QString connectOption(const QString& name, const QString& value) {
    QString quoted = value;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return name + QStringLiteral("='") + quoted + QLatin1Char('\'');
}

// The error of a connection the server refused, or that never reached it. The server's own
// text follows the explanation; the client library never puts a password in it.
[[noreturn]] void throwConnectError(const QSqlError& error, const ServerAddress& address) {
    const QString text = error.databaseText().trimmed().isEmpty() ? error.text().trimmed()
                                                                  : error.databaseText().trimmed();
    qCWarning(lcLibrary).noquote() << "cannot connect to" << address.text() << ":" << text;
    if (!serverAnswers(address))
        throw LibraryError(
            kServerAwayExplanation + QStringLiteral("（%1）\n").arg(address.text()) + text,
            LibraryError::Reason::ServerAway);
    const bool login = text.contains(QLatin1String("password"), Qt::CaseInsensitive) ||
                       text.contains(QLatin1String("authentication"), Qt::CaseInsensitive) ||
                       text.contains(QLatin1String("role"), Qt::CaseInsensitive) ||
                       text.contains(QLatin1String("pg_hba.conf"), Qt::CaseInsensitive);
    if (login)
        throw LibraryError(kLoginRefusedExplanation + QLatin1Char('\n') + text,
                           LibraryError::Reason::LoginRefused);
    throw LibraryError(QStringLiteral("电影数据库服务器 %1 拒绝了连接。\n").arg(address.text()) +
                       text);
}

}  // namespace

LibraryConnection::LibraryConnection()
    : scope_(std::make_unique<SqlConnectionScope>(kFileDriver)) {}

LibraryConnection::~LibraryConnection() = default;

void LibraryConnection::setDatabaseFile(const QString& path) {
    setLocation(LibraryLocation::file(path));
}

void LibraryConnection::setLocation(const LibraryLocation& location) {
    close();
    const QString driver = location.isServer() ? kServerDriver : kFileDriver;
    if (scope_->database().driverName() != driver) {
        scope_.reset();
        scope_ = std::make_unique<SqlConnectionScope>(driver);
    }
    location_ = location;
}

void LibraryConnection::open() {
    if (isOpen())
        return;
    if (location_.isServer())
        openServer();
    else
        openFile();
}

void LibraryConnection::openFile() {
    const QString& file = location_.filePath;
    // The SQLite driver would open a private temporary database for an empty name.
    if (file.isEmpty())
        throw LibraryError(QStringLiteral("没有指定数据库文件"));

    QSqlDatabase& database = scope_->database();
    const bool fresh = !QFileInfo::exists(file);
    database.setDatabaseName(file);
    if (!database.open()) {
        const QSqlError error = database.lastError();
        database.close();
        throwSqlError(error, kCannotOpen);
    }
    try {
        applyConnectionSettings(database, fresh);
        ensureLibrarySchema(database, true);
    } catch (const LibraryError&) {
        database.close();
        // A file we created but could not fill would be taken for a library next time.
        if (fresh)
            QFile::remove(file);
        throw;
    }
}

void LibraryConnection::openServer() {
    QSqlDatabase& database = scope_->database();
    if (!database.isValid())
        throw LibraryError(
            QStringLiteral("没有 PostgreSQL 的数据库驱动，连不上电影数据库服务器：请安装 "
                           "libqt6sql6-psql。"));
    const ServerAddress& address = location_.serverAddress;
    database.setHostName(address.host);
    database.setPort(address.port > 0 ? address.port : -1);
    database.setUserName(address.user);
    database.setPassword(QString());
    database.setDatabaseName(address.database);
    QStringList options = {QStringLiteral("connect_timeout=%1").arg(kConnectTimeoutSeconds),
                           QStringLiteral("application_name=Reelvista")};
    for (const auto& [name, value] : address.options)
        options << connectOption(name, value);
    database.setConnectOptions(options.join(QLatin1Char(';')));
    if (!database.open()) {
        const QSqlError error = database.lastError();
        database.close();
        throwConnectError(error, address);
    }
    try {
        QSqlQuery query(database);
        // The server's notices ("… does not exist, skipping") are nothing for the user.
        if (!query.exec(QStringLiteral("SET client_min_messages = warning")))
            throwSqlError(query.lastError(), kCannotOpen, database);
        ensureLibrarySchema(database, true);
    } catch (const LibraryError&) {
        database.close();
        throw;
    }
}

void LibraryConnection::openForReading() {
    if (location_.isServer()) {
        open();
        return;
    }
    try {
        open();
        return;
    } catch (const LibraryError&) {
        const QFileInfo file(location_.filePath);
        // A write-ahead-log library needs its shared-memory file beside it to be read, which a
        // folder that cannot be written cannot hold.
        if (!file.isFile() || QFileInfo(file.path()).isWritable())
            throw;
    }
    QSqlDatabase& database = scope_->database();
    database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    database.setDatabaseName(QUrl::fromLocalFile(location_.filePath).toString(QUrl::FullyEncoded) +
                             QStringLiteral("?immutable=1"));
    const bool opened = database.open();
    const QSqlError error = database.lastError();
    database.setConnectOptions();
    database.setDatabaseName(location_.filePath);
    if (!opened) {
        database.close();
        throwSqlError(error, kCannotOpen);
    }
    try {
        ensureLibrarySchema(database, false);
    } catch (const LibraryError&) {
        database.close();
        throw;
    }
}

void LibraryConnection::close() {
    scope_->database().close();
}

bool LibraryConnection::isOpen() const {
    return scope_->database().isOpen();
}

}  // namespace reelvista::library

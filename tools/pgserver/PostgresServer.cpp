/*
 * Sets up a throwaway database cluster in a temporary folder and drives it through the
 * command-line programs, while SQL goes through short-lived Qt connections over the socket.
 * Construction prepares the folders, the password and the cluster, then starts the server; later
 * stops and starts reuse the same data. The account chosen during preparation decides how each
 * server program is launched and who owns the folders. Failures end up in one shared error text,
 * and the running flag follows what pg_ctl reported.
 */
#include "tools/pgserver/PostgresServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace reelvista::test {

namespace {

// The user a root process runs the server as; made when the machine has none.
const QString kServerUser = QStringLiteral("nobody");
const QString kMadeUser = QStringLiteral("reelvista-pg");

bool userExists(const QString& name) {
    return ::getpwnam(name.toLocal8Bit().constData()) != nullptr;
}

// A port that nothing listens on now.
int freePort() {
    // Binding to port 0 lets the system pick a port, which getsockname then reads back. The port
    // is free again once the socket closes, so another process can take it first; start()
    // therefore tries more than once. 0 means that none was found.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Qt keeps connections in a process-wide table by name, and adding a name twice replaces the
// earlier connection. The atomic counter keeps the names apart even between several servers and
// threads.
QString connectionName() {
    static std::atomic<int> next{0};
    return QStringLiteral("postgres-server-setup-%1").arg(next++);
}

}  // namespace

PostgresServer::PostgresServer() : PostgresServer(Options{}) {}

// Nothing is thrown on failure: the object stays usable for asking running() and error().
PostgresServer::PostgresServer(Options options) : options_(options) {
    if (!root_.isValid()) {
        fail(QStringLiteral("no temporary folder"));
        return;
    }
    if (initialise())
        start();
}

// The body runs before the members are destroyed, so the server is down before its temporary
// folder is removed.
PostgresServer::~PostgresServer() {
    if (running_)
        stop(false);
}

QString PostgresServer::programFolder() {
    for (const QString& name : {QStringLiteral("pg_ctl"), QStringLiteral("initdb")}) {
        const QFileInfo found(QStandardPaths::findExecutable(name));
        // canonicalPath() gives the folder without the file name and with links resolved, so a
        // link in /usr/bin leads to the real program folder.
        if (found.isFile())
            return found.canonicalPath();
    }
    // Debian keeps them out of the path, one folder per major version.
    QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Newest first, compared as numbers: as text, 9 would come before 16. A name that is not a
    // whole number, such as 9.6, counts as 0 and goes last.
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& version : versions) {
        const QString folder = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(version);
        if (QFileInfo(folder + QStringLiteral("/pg_ctl")).isExecutable())
            return folder;
    }
    return QString();
}

QString PostgresServer::socketFolder() const {
    return root_.filePath(QStringLiteral("socket"));
}

QString PostgresServer::address(const QString& database) const {
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(user()).arg(port_).arg(database);
}

// The line matches one port and any database, so the file has to be written again if start() moves
// to another port. An empty result means the file could not be opened.
QString PostgresServer::writePasswordFile() const {
    const QString path = root_.filePath(QStringLiteral("pgpass"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(QStringLiteral("127.0.0.1:%1:*:%2:%3\n").arg(port_).arg(user(), password_).toUtf8());
    file.close();
    // The client library reads no password file that others may read.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

// Returns false so that callers can report and leave in one statement. The text stays until the
// next failure replaces it or a start() that brings the server up clears it.
bool PostgresServer::fail(const QString& why) {
    error_ = why;
    return false;
}

// Runs one server program to its end and succeeds only on exit code 0. The programs' output and
// error streams are merged, so the failure text carries both.
bool PostgresServer::run(const QString& program, const QStringList& arguments, int timeoutMs) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList command = arguments;
    QString executable = programFolder() + QLatin1Char('/') + program;
    // With a user set, the command becomes runuser -u USER -- PROGRAM ARGUMENTS; the double dash
    // keeps the program's own options from being read by runuser.
    if (!runAs_.isEmpty()) {
        command.prepend(executable);
        command = QStringList{QStringLiteral("-u"), runAs_, QStringLiteral("--")} + command;
        executable = QStringLiteral("runuser");
    }
    // The server's own messages in plain English, whatever the machine's language.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.remove(QStringLiteral("PGPASSWORD"));
    process.setProcessEnvironment(environment);
    // The server's user can enter this folder, which may not be true of the caller's current one.
    process.setWorkingDirectory(root_.path());
    process.start(executable, command);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        // Also reached on a timeout, when the program is still running: it is ended and waited for
        // before its output is read.
        process.kill();
        process.waitForFinished();
        return fail(QStringLiteral("%1 failed: %2")
                        .arg(program, QString::fromLocal8Bit(process.readAll())));
    }
    return true;
}

bool PostgresServer::initialise() {
    if (programFolder().isEmpty())
        return fail(
            QStringLiteral("no PostgreSQL server programs (initdb, pg_ctl): install the "
                           "package postgresql"));
    // For any other caller runAs_ stays empty, and the programs run directly as that caller.
    if (::geteuid() == 0) {
        runAs_ = kServerUser;
        if (!userExists(runAs_)) {
            runAs_ = kMadeUser;
            if (!userExists(runAs_) &&
                QProcess::execute(
                    QStringLiteral("useradd"),
                    {QStringLiteral("--system"), QStringLiteral("--no-create-home"),
                     QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"), runAs_}) != 0)
                return fail(
                    QStringLiteral("cannot make the user %1 to run the server").arg(runAs_));
        }
    }
    // A temporary folder is open to its owner alone. The server's user must be able to pass
    // through it to reach the folders below, but gets no right to write in it.
    QFile::setPermissions(root_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                            QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                            QFileDevice::ExeGroup);
    for (const QString& name :
         {QStringLiteral("data"), QStringLiteral("socket"), QStringLiteral("setup")}) {
        // The server's user must own these before initdb runs, since initdb fills the data folder
        // and the server later puts its socket and log in another.
        if (!QDir(root_.path()).mkdir(name))
            return fail(QStringLiteral("cannot make the folder ") + name);
        if (!runAs_.isEmpty() &&
            QProcess::execute(QStringLiteral("chown"), {runAs_, root_.filePath(name)}) != 0)
            return fail(QStringLiteral("cannot give the folder %1 to %2").arg(name, runAs_));
    }
    password_ = QStringLiteral("pw-%1").arg(QRandomGenerator::global()->generate64(), 0, 36);
    const QString passwordFile = root_.filePath(QStringLiteral("setup/initial-password"));
    {
        // The inner block closes the file, so the password is on disk before initdb reads it.
        QFile file(passwordFile);
        if (!file.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("cannot write the password file"));
        file.write(password_.toUtf8() + '\n');
    }
    if (!runAs_.isEmpty())
        QProcess::execute(QStringLiteral("chown"), {runAs_, passwordFile});
    // The result is held back so that the password file is removed whether or not initdb succeeds.
    const bool made =
        run(QStringLiteral("initdb"),
            {QStringLiteral("--pgdata=") + root_.filePath(QStringLiteral("data")),
             QStringLiteral("--username=") + user(), QStringLiteral("--pwfile=") + passwordFile,
             QStringLiteral("--auth-local=trust"), QStringLiteral("--auth-host=scram-sha-256"),
             QStringLiteral("--encoding=UTF8"), QStringLiteral("--locale=C.UTF-8"),
             QStringLiteral("--no-sync")});
    QFile::remove(passwordFile);
    return made;
}

bool PostgresServer::start() {
    if (running_)
        return true;
    for (int attempt = 0; attempt < 5 && !running_; ++attempt) {
        // The first attempt keeps a port from an earlier run, so addresses and password files
        // already handed out survive a stop and start. Later attempts take a new one, in case the
        // old port was taken.
        if (port_ == 0 || attempt > 0)
            port_ = freePort();
        QStringList settings = {QStringLiteral("-p %1").arg(port_),
                                QStringLiteral("-k ") + socketFolder(),
                                QStringLiteral("-c listen_addresses=127.0.0.1")};
        // These settings trade crash protection for speed: data may be lost or damaged if the
        // machine itself fails.
        if (!options_.durable)
            settings << QStringLiteral("-c fsync=off") << QStringLiteral("-c full_page_writes=off")
                     << QStringLiteral("-c synchronous_commit=off");
        // With -w pg_ctl waits up to 60 seconds for the server to be ready, well within run()'s
        // limit of 120. The log lies in the socket folder because the server's user can write
        // there.
        running_ =
            run(QStringLiteral("pg_ctl"),
                {QStringLiteral("-D"), root_.filePath(QStringLiteral("data")), QStringLiteral("-l"),
                 root_.filePath(QStringLiteral("socket/server.log")), QStringLiteral("-w"),
                 QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"),
                 settings.join(QLatin1Char(' ')), QStringLiteral("start")});
    }
    // Failed attempts before the successful one have left a message.
    if (running_)
        error_.clear();
    return running_;
}

bool PostgresServer::stop(bool immediately) {
    if (!running_)
        return true;
    // Fast mode breaks off open sessions and shuts down in order; immediate mode skips that, so
    // the next start has to recover from the write-ahead log.
    const bool stopped =
        run(QStringLiteral("pg_ctl"),
            {QStringLiteral("-D"), root_.filePath(QStringLiteral("data")), QStringLiteral("-m"),
             immediately ? QStringLiteral("immediate") : QStringLiteral("fast"),
             QStringLiteral("-w"), QStringLiteral("stop")});
    // If stopping fails the server still counts as running, and the destructor tries again.
    running_ = !stopped;
    return stopped;
}

bool PostgresServer::createDatabase(const QString& name) {
    // A new database is made from a connection to an existing one, and initdb always makes
    // postgres. The quotes keep the name's case, while the bare name in createTablespace() is
    // folded to lower case.
    return exec(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"%1\"").arg(name));
}

bool PostgresServer::createTablespace(const QString& name, const QString& folder) {
    // The server sets permissions on a tablespace folder and so must own it. Without a separate
    // user, the folder has to belong to the caller already.
    if (!runAs_.isEmpty() && QProcess::execute(QStringLiteral("chown"), {runAs_, folder}) != 0)
        return fail(QStringLiteral("cannot give %1 to %2").arg(folder, runAs_));
    return exec(QStringLiteral("postgres"),
                QStringLiteral("CREATE TABLESPACE %1 LOCATION '%2'").arg(name, folder));
}

bool PostgresServer::exec(const QString& database, const QString& statement) {
    return query(database, statement, nullptr);
}

// The list is empty both when nothing matched and when the statement failed.
QStringList PostgresServer::rows(const QString& database, const QString& statement) {
    QStringList result;
    query(database, statement, &result);
    return result;
}

// Opens a fresh connection for each statement, so session settings and temporary tables do not
// last from one call to the next.
bool PostgresServer::query(const QString& database, const QString& statement, QStringList* rows) {
    const QString name = connectionName();
    bool done = false;
    {
        // The connection and query objects must be gone before removeDatabase() below, or Qt warns
        // that the connection is still in use; this block ends their lives in time.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        // The PostgreSQL client library takes a host that starts with a slash as a socket folder,
        // and the port completes the socket's file name.
        db.setHostName(socketFolder());
        db.setPort(port_);
        db.setUserName(user());
        db.setDatabaseName(database);
        if (!db.open()) {
            fail(db.lastError().text());
        } else {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SET client_min_messages = warning"));
            done = q.exec(statement);
            if (!done)
                fail(q.lastError().text());
            // A row holding 7, null and abc becomes 7|-|abc. Values are not escaped, so a text
            // that is itself a dash looks like a null.
            while (done && rows && q.next()) {
                QStringList fields;
                for (int i = 0; i < q.record().count(); ++i)
                    fields << (q.isNull(i) ? QStringLiteral("-") : q.value(i).toString());
                *rows << fields.join(QLatin1Char('|'));
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return done;
}

}  // namespace reelvista::test

#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace reelvista::test {

// A PostgreSQL server of its own for tests and benchmarks: Debian's `initdb` and `pg_ctl` run
// in a temporary folder, on a port of its own on 127.0.0.1 with its socket in that folder, and
// the server is stopped and the folder removed at the end. The server refuses to run as root, so
// a root process runs it as an unprivileged user ("nobody", or one it creates). Missing
// programs are an error, never a reason to pass over what needs the server.
//
// The server has one user, "reelvista", who logs in over TCP with a password and through the
// socket without one (what the tests do to set things up).
class PostgresServer {
  public:
    struct Options {
        // Flushes to the disk as a real server does; off for tests, which need speed only.
        bool durable = false;
    };

    PostgresServer();
    explicit PostgresServer(Options options);
    ~PostgresServer();

    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // Whether the server runs; error() says why not.
    bool running() const { return running_; }
    const QString& error() const { return error_; }

    int port() const { return port_; }
    QString socketFolder() const;
    static QString user() { return QStringLiteral("reelvista"); }
    const QString& password() const { return password_; }

    // "postgresql://reelvista@127.0.0.1:PORT/DATABASE": the address the program is given.
    QString address(const QString& database) const;
    // A password file (PGPASSFILE) that holds the user's password for this server.
    QString writePasswordFile() const;

    // Runs statements as the server's user, through the socket; false (with error()) when one
    // fails.
    bool createDatabase(const QString& name);
    // A tablespace in an empty folder, which is given to the server's user.
    bool createTablespace(const QString& name, const QString& folder);
    bool exec(const QString& database, const QString& statement);
    // Every row of a query, fields joined by "|", a null as "-".
    QStringList rows(const QString& database, const QString& query);

    // Stops the server (at once: as a crash or a cable pulled out), and starts it again.
    bool stop(bool immediately = false);
    bool start();

    // The folder of the server's programs; empty when there is none.
    static QString programFolder();

  private:
    bool initialise();
    bool run(const QString& program, const QStringList& arguments, int timeoutMs = 120000);
    bool query(const QString& database, const QString& statement, QStringList* rows);
    bool fail(const QString& why);

    Options options_;
    QTemporaryDir root_;
    QString runAs_;
    int port_ = 0;
    QString password_;
    bool running_ = false;
    QString error_;
};

}  // namespace reelvista::test

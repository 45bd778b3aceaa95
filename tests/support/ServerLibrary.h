#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include "library/LibraryLocation.h"
#include "tools/pgserver/PostgresServer.h"

namespace reelvista::test {

// The PostgreSQL server of the test program, started on first use and stopped when the program
// ends; each test takes a database of its own on it. The tests that use it are named in the
// TOGETHER filter of their folder's CMakeLists.txt, so that they run in one process and the
// server is started once. The program logs in with the password
// from a password file named by PGPASSFILE, as a user's ~/.pgpass would give it.
inline PostgresServer& sharedServer() {
    static PostgresServer server;
    static const bool passwordFile = [] {
        if (!server.running())
            return false;
        qunsetenv("PGPASSWORD");
        qputenv("PGPASSFILE", QFile::encodeName(server.writePasswordFile()));
        return true;
    }();
    (void)passwordFile;
    return server;
}

// A new, empty database on the shared server and the location of a library in it. Fails the
// running test when the server cannot be had.
inline library::LibraryLocation freshServerLibrary(const QString& name = {}) {
    static int next = 0;
    PostgresServer& server = sharedServer();
    EXPECT_TRUE(server.running()) << server.error().toStdString();
    const QString database = name.isEmpty() ? QStringLiteral("library%1").arg(++next) : name;
    EXPECT_TRUE(server.createDatabase(database)) << server.error().toStdString();
    const library::ServerAddressParse parsed =
        library::parseServerAddress(server.address(database));
    EXPECT_TRUE(parsed.address.has_value()) << parsed.problem.toStdString();
    return library::LibraryLocation::server(parsed.address.value_or(library::ServerAddress{}));
}

}  // namespace reelvista::test

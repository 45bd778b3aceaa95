#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace reelvista::library {

// A PostgreSQL server that holds the library, as written in "postgresql://user@host:port/db".
// A part left out is taken by the server's client library from the usual PG* variables, and
// the password from ~/.pgpass or PGPASSWORD: it is never part of the address.
struct ServerAddress {
    QString user;
    QString host;
    int port = 0;  // 0: the client library's default
    QString database;
    // Further connection settings from the address's query ("?sslmode=require").
    QList<QPair<QString, QString>> options;

    // The address as written, for messages and logs.
    QString text() const;

    friend bool operator==(const ServerAddress&, const ServerAddress&) = default;
};

struct ServerAddressParse {
    std::optional<ServerAddress> address;
    // Why the text is no PostgreSQL address, for the user; empty when it is one.
    QString problem;
};

// Reads "postgresql://[user@][host][:port][/database][?name=value&…]" (also "postgres://").
// A password in the text, or a "password" option, is refused: the text is kept in a settings
// file that others may read. The problem never repeats a password.
ServerAddressParse parseServerAddress(const QString& text);

// Where the library lives: the local file, or a PostgreSQL server.
struct LibraryLocation {
    enum class Kind { File, Server };

    static LibraryLocation file(const QString& path) { return {Kind::File, path, {}}; }
    static LibraryLocation server(const ServerAddress& address) {
        return {Kind::Server, {}, address};
    }

    bool isServer() const { return kind == Kind::Server; }
    bool isEmpty() const { return kind == Kind::File && filePath.isEmpty(); }
    // The file path or the server's address, for messages and logs.
    QString text() const { return isServer() ? serverAddress.text() : filePath; }

    Kind kind = Kind::File;
    QString filePath;
    ServerAddress serverAddress;

    friend bool operator==(const LibraryLocation&, const LibraryLocation&) = default;
};

}  // namespace reelvista::library

#pragma once

#include <QString>

#include <stdexcept>

class QSqlDatabase;
class QSqlError;

namespace reelvista::library {

inline const QString kDiskFullExplanation = QStringLiteral("磁盘已满，电影数据库不能写入。");
inline const QString kIoErrorExplanation = QStringLiteral("读写电影数据库文件时出错。");

inline const QString kServerAwayExplanation =
    QStringLiteral("连接不上电影数据库服务器，请检查服务器和网络。");
inline const QString kServerLostExplanation = QStringLiteral("与电影数据库服务器的连接中断了。");
inline const QString kLoginRefusedExplanation = QStringLiteral(
    "电影数据库服务器拒绝登录：请检查用户名；密码请放在 ~/.pgpass 文件或 PGPASSWORD 环境变量里。");

// A refused statement or connection. Carries the database's own error text, which is what
// the user is shown.
class LibraryError : public std::runtime_error {
  public:
    enum class Reason {
        Other,
        // The library's server cannot be reached, or the connection to it was lost: the program
        // works on with what it has and tries again later.
        ServerAway,
        // The server answered and refused the user or the password.
        LoginRefused,
    };

    explicit LibraryError(const QString& text, Reason reason = Reason::Other);

    const QString& text() const { return text_; }
    Reason reason() const { return reason_; }

  private:
    QString text_;
    Reason reason_;
};

// Throws the error of a failed Qt SQL operation: a sentence that says what is wrong with the
// file when the database's code tells (damaged, locked, read-only, disk full), then the
// database's own text, or a text of our own when the driver gave none.
[[noreturn]] void throwSqlError(const QSqlError& error, const QString& whatFailed);
// The same for an operation on the given connection, which may be a server's: its error codes
// say whether the server went away, refused the login or ran out of disk.
[[noreturn]] void throwSqlError(const QSqlError& error, const QString& whatFailed,
                                const QSqlDatabase& database);

// The error's text, said to be a full disk when the disk of the database file has no room
// left, whatever the database called it.
QString withDiskState(const QString& text, const QString& databaseFile);

}  // namespace reelvista::library

#pragma once

#include <QString>

#include <stdexcept>

class QSqlError;

namespace reelvista::library {

inline const QString kDiskFullExplanation = QStringLiteral("磁盘已满，电影数据库不能写入。");
inline const QString kIoErrorExplanation = QStringLiteral("读写电影数据库文件时出错。");

// A refused statement or connection. Carries the database's own error text, which is what
// the user is shown.
class LibraryError : public std::runtime_error {
  public:
    explicit LibraryError(const QString& text);

    const QString& text() const { return text_; }

  private:
    QString text_;
};

// Throws the error of a failed Qt SQL operation: a sentence that says what is wrong with the
// file when the database's code tells (damaged, locked, read-only, disk full), then the
// database's own text, or a text of our own when the driver gave none.
[[noreturn]] void throwSqlError(const QSqlError& error, const QString& whatFailed);

// The error's text, said to be a full disk when the disk of the database file has no room
// left, whatever the database called it.
QString withDiskState(const QString& text, const QString& databaseFile);

}  // namespace reelvista::library

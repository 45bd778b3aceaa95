// Opening the library file when it is not what it should be: the error must say what is wrong
// with the file before the database's own text, and the file must be left as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstring>
#include <random>

#include "library/LibraryConnection.h"
#include "library/LibraryError.h"

namespace reelvista::library {
namespace {

// One way to spoil the library file, with the text the error must begin with.
struct OpenFault {
    // Becomes part of the test's name, so only letters and digits are used.
    const char* name;
    // Makes the fault at the given file path.
    void (*make)(const QString& file);
    const char* explanation;
};

// GoogleTest finds this overload through the namespace of OpenFault, so it must stay beside the
// type. Without it a failure would print the raw bytes of the struct.
void PrintTo(const OpenFault& c, std::ostream* out) {
    *out << c.name;
}

// The file is closed on return, so the whole content is on hand when the connection opens it.
void writeBytes(const QString& file, const QByteArray& bytes) {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
}

// The fixed seed gives the same bytes on each run, so a failure can be repeated.
QByteArray noise(qsizetype size) {
    std::mt19937 generator(11);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = static_cast<char>(generator() & 0xff);
    return bytes;
}

class OpenFaultTest : public ::testing::TestWithParam<OpenFault> {};

TEST_P(OpenFaultTest, TheErrorSaysWhatIsWrongWithTheFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("MovieDataBaseEN.db"));
    GetParam().make(file);
    const bool existed = QFile::exists(file);
    // A folder in the file's place has no bytes to read, so content is noted and compared only for
    // a regular file.
    const QByteArray before = QFileInfo(file).isFile() ? [&] {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }()
                                                       : QByteArray();

    LibraryConnection connection;
    connection.setDatabaseFile(file);
    // Stays empty when open does not throw, and the check of its beginning then fails the test.
    QString text;
    try {
        connection.open();
    } catch (const LibraryError& error) {
        text = error.text();
    }
    EXPECT_TRUE(text.startsWith(QString::fromUtf8(GetParam().explanation))) << text.toStdString();
    EXPECT_GT(text.size(), qsizetype(std::strlen(GetParam().explanation)))
        << "the database's own text is missing";
    EXPECT_FALSE(connection.isOpen());
    EXPECT_EQ(QFile::exists(file), existed);
    if (QFileInfo(file).isFile()) {
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        EXPECT_EQ(in.readAll(), before);
    }
}

// Two explanations are told apart: content that is no usable database, and a path that cannot be
// opened as a file at all.
INSTANTIATE_TEST_SUITE_P(
    Faults, OpenFaultTest,
    ::testing::Values(
        OpenFault{"RandomBytes", [](const QString& file) { writeBytes(file, noise(8192)); },
                  "电影数据库文件已损坏，或者不是数据库文件。"},
        OpenFault{"TextFile", [](const QString& file) { writeBytes(file, QByteArray(3000, 'x')); },
                  "电影数据库文件已损坏，或者不是数据库文件。"},
        OpenFault{"HeaderOnly",
                  [](const QString& file) {
                      // The 16 bytes of SQLite's signature, a page size of 0x1000 and the two
                      // log-mode bytes make 20, far short of the full header of 100. The length is
                      // given because of the zero bytes.
                      writeBytes(file, QByteArray("SQLite format 3\0\x10\0\x02\x02", 20));
                  },
                  "电影数据库文件已损坏，或者不是数据库文件。"},
        OpenFault{"FolderInItsPlace", [](const QString& file) { ASSERT_TRUE(QDir().mkpath(file)); },
                  "无法打开电影数据库文件。"}),
    [](const auto& info) { return std::string(info.param.name); });

// The explanation is the same as for a folder in the file's place, and the missing folder must not
// be created on the way.
TEST(LibraryFaultsTest, AFileInAMissingFolderIsNotCreated) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    LibraryConnection connection;
    connection.setDatabaseFile(dir.filePath(QStringLiteral("gone/MovieDataBaseEN.db")));
    QString text;
    try {
        connection.open();
    } catch (const LibraryError& error) {
        text = error.text();
    }
    EXPECT_TRUE(text.startsWith(QStringLiteral("无法打开电影数据库文件。"))) << text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("gone"))));
}

// With the write-ahead log a reader is not held up by a writer. Opening must therefore not need
// the write lock itself, though it creates the tables in a new file.
TEST(LibraryFaultsTest, ALibraryLockedByAnotherWriterCanStillBeRead) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("MovieDataBaseEN.db"));
    LibraryConnection connection;
    connection.setDatabaseFile(file);
    connection.open();
    {
        QSqlQuery query(connection.database());
        ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO Genre (name) VALUES ('kept')")));
    }
    connection.close();

    const QString writer = QStringLiteral("another-writer");
    {
        // The inner block destroys this handle and its queries first, because Qt wants no user of
        // a connection left when it is removed.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), writer);
        other.setDatabaseName(file);
        ASSERT_TRUE(other.open());
        QSqlQuery hold(other);
        ASSERT_TRUE(hold.exec(QStringLiteral("BEGIN IMMEDIATE")));
        // Not committed, so the reader must see "kept" alone.
        ASSERT_TRUE(hold.exec(QStringLiteral("INSERT INTO Genre (name) VALUES ('pending')")));

        connection.open();
        QSqlQuery read(connection.database());
        ASSERT_TRUE(read.exec(QStringLiteral("SELECT name FROM Genre")));
        QStringList names;
        while (read.next())
            names << read.value(0).toString();
        EXPECT_EQ(names, QStringList{QStringLiteral("kept")});
        // Ends the read before the connection closes, as SQLite does not fully close a database
        // with a statement still active.
        read.finish();
        connection.close();

        ASSERT_TRUE(hold.exec(QStringLiteral("ROLLBACK")));
        hold.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase(writer);
}

}  // namespace
}  // namespace reelvista::library

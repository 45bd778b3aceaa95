// The tool the build runs to place the empty library beside the program.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

int runTool(const QString& file) {
    QProcess tool;
    tool.start(QStringLiteral(REELVISTA_EMPTY_LIBRARY_TOOL), {file});
    if (!tool.waitForFinished(30000))
        return -1;
    return tool.exitCode();
}

TEST(EmptyLibraryTool, WritesTheSchemaWhereNoLibraryIs) {
    QTemporaryDir dir;
    const QString file = dir.filePath("MovieDataBaseEN.db");
    ASSERT_EQ(runTool(file), 0);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "empty-tool");
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        for (const char* table : {"Genre", "Artist", "Movie"}) {
            QSqlQuery query(db);
            EXPECT_TRUE(query.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table))) << table;
            EXPECT_TRUE(query.next() && query.value(0).toInt() == 0) << table;
        }
    }
    QSqlDatabase::removeDatabase("empty-tool");
}

// The build runs the tool again whenever it is relinked: a library that is there holds the
// user's movies and stays as it is.
TEST(EmptyLibraryTool, NeverReplacesALibraryThatIsThere) {
    QTemporaryDir dir;
    const QString file = dir.filePath("MovieDataBaseEN.db");
    {
        QFile existing(file);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("the user's library");
    }
    ASSERT_EQ(runTool(file), 0);
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the user's library"));
}

}  // namespace

#pragma once

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

#include "builder/BuildObserver.h"
#include "builder/LibraryBuild.h"
#include "library/LibraryConnection.h"
#include "library/LibraryFiles.h"
#include "tests/builder/FolderTree.h"

namespace reelvista::test {

// Keeps what a build tells its window.
class RecordingObserver : public builder::BuildObserver {
  public:
    void mainFolderEntered(int index) override {
        mainFolders << index;
        if (onMainFolderEntered)
            onMainFolderEntered();
    }
    void genreFoldersListed(const QStringList& folders) override { genreLists << folders; }
    void artistFoldersListed(const QStringList& folders) override { artistLists << folders; }
    void messageChanged(const QString& text) override { messages << text; }
    void noMainFolders(const QString& message) override { boxes << message; }
    void compactionFailed() override { ++beeps; }
    void libraryReplaced() override { ++replaced; }
    void libraryClosedAfterWalk() override { ++reopened; }

    QList<int> mainFolders;
    QList<QStringList> genreLists;
    QList<QStringList> artistLists;
    QStringList messages;
    QStringList boxes;
    int beeps = 0;
    int reopened = 0;
    // How often a new library took the old one's place: it must be loaded again after that.
    int replaced = 0;
    // Runs on the build's thread as each main folder is entered, inside the build's transaction.
    std::function<void()> onMainFolderEntered;
};

// A folder tree and a library file beside it, and what the build made of them.
class BuildFixture {
  public:
    BuildFixture() {
        tree.make({QStringLiteral("lib/")});
        connection.setDatabaseFile(databaseFile());
    }

    QString databaseFile() const { return tree.path(QStringLiteral("lib/") + library::DBFileName); }

    builder::BuildResult build(const QStringList& mainFolders, const QStringList& exclusions = {}) {
        builder::BuildSettings settings;
        for (const QString& folder : mainFolders)
            settings.mainFolders << tree.path(folder);
        settings.exclusions = builder::ExclusionList(exclusions);
        return builder::LibraryBuild(connection, observer).run(settings);
    }

    // Runs a statement on the library file and closes it again.
    void exec(const QString& statement) {
        connection.open();
        QSqlQuery query(connection.database());
        EXPECT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
        query.finish();
        connection.close();
    }

    // Every row of a statement, fields joined by "|", a null field as "-"; stored paths are
    // shown relative to the tree.
    QStringList rows(const QString& statement) {
        connection.open();
        QStringList result;
        {
            QSqlQuery query(connection.database());
            EXPECT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
            while (query.next()) {
                QStringList fields;
                for (int i = 0; i < query.record().count(); ++i)
                    fields << (query.isNull(i) ? QStringLiteral("-")
                                               : tree.relative(query.value(i).toString()));
                result << fields.join(QLatin1Char('|'));
            }
        }
        connection.close();
        return result;
    }

    // Movies as "Serial|path|title|artist|genre": the artist by name when the row has one,
    // the genre by name only when the row carries a genre identity.
    QStringList movies() {
        return rows(QStringLiteral(
            "SELECT m.Serial, m.FilePath, m.SongName, "
            "CASE m.SwanID WHEN 0 THEN '-' ELSE IFNULL(a.name, '?' || m.SwanID) END, "
            "CASE WHEN m.YYID IS NULL THEN '-' ELSE IFNULL(g.name, '?' || m.YYID) END "
            "FROM Movie m LEFT JOIN Artist a ON a.SwanID = m.SwanID "
            "LEFT JOIN Genre g ON g.YYID = m.YYID ORDER BY m.Serial"));
    }
    QStringList genres() { return rows(QStringLiteral("SELECT name FROM Genre ORDER BY YYID")); }
    // Artists as "name|genre name".
    QStringList artists() {
        return rows(
            QStringLiteral("SELECT a.name, IFNULL(g.name, '?' || a.YYID) FROM Artist a "
                           "LEFT JOIN Genre g ON g.YYID = a.YYID ORDER BY a.SwanID"));
    }

    FolderTree tree;
    library::LibraryConnection connection;
    RecordingObserver observer;
};

}  // namespace reelvista::test

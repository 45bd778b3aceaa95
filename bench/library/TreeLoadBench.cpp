// Loading the library tree from a synthetic library against a raw read of the same rows.
//
//   bench_tree_load [--genres G] [--artists A] [--movies M]
//
// Default: 50 genres × 200 artists × 10 movies, plus 20 artist-less movies per genre
// (100,000 + 1,000 movies). Prints the load time, its ratio to reading every row with one
// plain query per table, and the longest stretch between two event-processing points.
#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstdio>
#include <cstring>

#include "library/LibraryTreeLoader.h"
#include "library/TDM.h"
#include "resources/Icons.h"

namespace {

int option(int argc, char** argv, const char* name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    return fallback;
}

void fill(QSqlDatabase& db, int genres, int artists, int movies) {
    QSqlQuery query(db);
    db.transaction();
    int serial = 0;
    for (int g = 1; g <= genres; ++g) {
        query.prepare("INSERT INTO Genre (YYID, name) VALUES (?, ?)");
        query.addBindValue(g);
        query.addBindValue(QStringLiteral("类型 %1").arg(g));
        query.exec();
        for (int a = 0; a < artists; ++a) {
            const int artistId = (g - 1) * artists + a + 1;
            query.prepare("INSERT INTO Artist (SwanID, name, YYID) VALUES (?, ?, ?)");
            query.addBindValue(artistId);
            query.addBindValue(QStringLiteral("艺人 %1").arg(artistId));
            query.addBindValue(g);
            query.exec();
            query.prepare(
                "INSERT INTO Movie (FilePath, SongName, SwanID, Serial) "
                "VALUES (?, ?, ?, ?)");
            for (int m = 0; m < movies; ++m) {
                query.addBindValue(
                    QStringLiteral("/movies/%1/%2/%3.mkv").arg(g).arg(artistId).arg(m));
                query.addBindValue(QStringLiteral("电影 %1-%2").arg(artistId).arg(m));
                query.addBindValue(artistId);
                query.addBindValue(++serial);
                query.exec();
            }
        }
        query.prepare(
            "INSERT INTO Movie (FilePath, SongName, SwanID, YYID, Serial) "
            "VALUES (?, ?, 0, ?, ?)");
        for (int m = 0; m < 20; ++m) {
            query.addBindValue(QStringLiteral("/movies/%1/%2.mkv").arg(g).arg(m));
            query.addBindValue(QStringLiteral("散片 %1-%2").arg(g).arg(m));
            query.addBindValue(g);
            query.addBindValue(++serial);
            query.exec();
        }
    }
    db.commit();
}

double rawRead(TDM& dm) {
    QElapsedTimer clock;
    clock.start();
    dm.A22D1O1Cao1n1.open();
    qint64 checksum = 0;
    for (const char* statement :
         {"SELECT YYID, name FROM Genre", "SELECT SwanID, name, YYID FROM Artist",
          "SELECT SongName, FilePath, SwanID, YYID FROM Movie"}) {
        QSqlQuery query(dm.A22D1O1Cao1n1.database());
        query.setForwardOnly(true);
        query.exec(QString::fromLatin1(statement));
        while (query.next())
            checksum += query.value(1).toString().size();
    }
    dm.A22D1O1Cao1n1.close();
    return clock.nsecsElapsed() / 1e9 + (checksum < 0 ? 1 : 0);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int genres = option(argc, argv, "--genres", 50);
    const int artists = option(argc, argv, "--artists", 200);
    const int movies = option(argc, argv, "--movies", 10);

    QTemporaryDir folder;
    TDM dm;
    dm.setConnectionText(folder.path() + "/");
    dm.A22D1O1Cao1n1.open();
    fill(dm.A22D1O1Cao1n1.database(), genres, artists, movies);
    dm.A22D1O1Cao1n1.close();
    const int total = genres * (artists * movies + 20);
    std::printf("library: %d genres, %d artists, %d movies\n", genres, genres * artists, total);

    const double raw = rawRead(dm);

    QStandardItemModel model;
    QTreeView view;
    view.setModel(&model);
    view.setUniformRowHeights(true);
    view.show();
    QStringList paths, titles;
    QElapsedTimer clock, stretch;
    qint64 longestStretchNs = 0;
    auto pump = [&] {
        longestStretchNs = std::max(longestStretchNs, stretch.nsecsElapsed());
        QCoreApplication::processEvents();
        stretch.restart();
    };
    clock.start();
    stretch.start();
    dm.A22D1O1Cao1n1.open();
    reelvista::library::LibraryTreeLoader loader(
        dm, model, paths, titles,
        {reelvista::resources::genreFolderIcon(), reelvista::resources::artistFolderIcon(),
         reelvista::resources::movieIcon()},
        {pump, [](int) {}});
    view.setUpdatesEnabled(false);
    loader.load();
    view.setUpdatesEnabled(true);
    dm.A22D1O1Cao1n1.close();
    pump();
    const double load = clock.nsecsElapsed() / 1e9;

    std::printf("tree load %.3f s, raw read %.3f s, ratio %.2f (goals: at most 1 s, at most 3)\n",
                load, raw, load / raw);
    std::printf("longest stretch without event processing: %.1f ms (goal: at most 100 ms)\n",
                longestStretchNs / 1e6);
    return paths.size() == total ? 0 : 1;
}

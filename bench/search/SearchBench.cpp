// The search on the 101,000-movie library of the tree-load benchmark, its titles half Chinese
// songs (a tenth of those in traditional script) and half English ones, against a reference
// measured in the same run.
//
//   bench_search [--genres G] [--artists A] [--movies M] [--rounds R]
//
// Printed:
// - from a keystroke to the filtered tree painted, typed into the real search box of a main
//   window (offscreen) one key at a time, for queries of 1 to 8 characters: the median and
//   the 95th percentile per length (goal: p95 at most 30 ms), beside a plain case-insensitive
//   substring scan of all titles for the same text (the reference);
// - the index build, median of the rounds (goal: at most 0.5 s);
// - the index's memory against that of the tree with its movie lists (goal: at most the
//   tree's), both as the heap grew while each was made.
#include <gst/gst.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include <malloc.h>

#include "app/LibraryPane.h"
#include "app/LibrarySearch.h"
#include "app/LibraryTreeFeeder.h"
#include "app/TForm_Main.h"
#include "bench/BenchSupport.h"
#include "bench/library/SyntheticLibrary.h"
#include "library/LibraryTreeReader.h"
#include "library/TDM.h"
#include "resources/Icons.h"
#include "search/SearchIndex.h"
#include "search/TextFolder.h"

namespace {

using reelvista::bench::option;
using reelvista::bench::percentile;

qint64 heapInUse() {
    return qint64(mallinfo2().uordblks);
}

// The rows as the tree load reads them, turned into what the search indexes.
reelvista::search::LibraryRows readRows(const QString& databaseFile) {
    reelvista::search::LibraryRows rows;
    reelvista::library::LibraryTreeReader reader(
        databaseFile, {{},
                       [&](reelvista::library::TreeGenre genre) {
                           const int g = int(rows.genres.size());
                           rows.genres << genre.name;
                           for (const auto& artist : genre.artists) {
                               const int a = int(rows.artists.size());
                               rows.artists << artist.name;
                               for (const auto& movie : artist.movies)
                                   rows.movies.push_back({movie.title, g, a});
                           }
                           for (const auto& movie : genre.movies)
                               rows.movies.push_back({movie.title, g, -1});
                       },
                       {}});
    reader.read();
    return rows;
}

// The heap the tree and its movie lists take, built as the window builds them.
qint64 treeBytes(const QString& databaseFile) {
    QStandardItemModel model;
    QStringList paths;
    QStringList titles;
    std::vector<reelvista::library::TreeGenre> genres;
    reelvista::library::LibraryTreeReader reader(
        databaseFile,
        {{}, [&](reelvista::library::TreeGenre g) { genres.push_back(std::move(g)); }, {}});
    reader.read();
    const qint64 before = heapInUse();
    {
        reelvista::app::LibraryTreeFeeder feeder(
            model, paths, titles,
            {reelvista::resources::genreFolderIcon(), reelvista::resources::artistFolderIcon(),
             reelvista::resources::movieIcon()});
        bool done = false;
        QObject::connect(&feeder, &reelvista::app::LibraryTreeFeeder::finished,
                         [&done] { done = true; });
        feeder.begin();
        for (auto& genre : genres)
            feeder.addGenre(std::move(genre));
        feeder.finish();
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    genres.clear();
    genres.shrink_to_fit();
    return heapInUse() - before;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir userFolders;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(userFolders.filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(userFolders.filePath("data")));
    gst_init(&argc, &argv);
    QApplication app(argc, argv);
    reelvista::bench::SyntheticLibrary library;
    library.genres = option(argc, argv, "--genres", 50);
    library.artists = option(argc, argv, "--artists", 200);
    library.movies = option(argc, argv, "--movies", 10);
    library.chineseSongs = 50;
    const int rounds = std::max(1, option(argc, argv, "--rounds", 5));

    QTemporaryDir folder;
    TDM dm;
    dm.setConnectionText(folder.path() + "/");
    dm.A22D1O1Cao1n1.open();
    reelvista::bench::fillSyntheticLibrary(dm.A22D1O1Cao1n1.database(), library);
    dm.A22D1O1Cao1n1.close();
    std::printf("library: %d genres, %d artists, %d movies, half of the titles Chinese\n",
                library.genres, library.genres * library.artists, library.total());

    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);

    // ---- the index: build time and memory, against the tree's memory
    const reelvista::search::LibraryRows rows = readRows(dm.databaseFile());
    reelvista::search::TextFolder folder0;
    folder0.fold(QStringLiteral("劉"));  // OpenCC's dictionaries are read once, before the rounds
    std::vector<double> buildMs;
    qint64 indexHeap = 0;
    qsizetype indexBytes = 0;
    for (int round = 0; round < rounds; ++round) {
        const qint64 before = heapInUse();
        QElapsedTimer clock;
        clock.start();
        auto index = reelvista::search::SearchIndex::build(rows, folder0);
        buildMs.push_back(clock.nsecsElapsed() / 1e6);
        indexHeap = heapInUse() - before;
        indexBytes = index->memoryBytes();
    }
    const qint64 tree = treeBytes(dm.databaseFile());
    std::printf("index build: median %.0f ms (min %.0f, max %.0f) of %d rounds  goal <= 500 ms\n",
                percentile(buildMs, 0.5), percentile(buildMs, 0), percentile(buildMs, 1), rounds);
    std::printf(
        "memory: index %.1f MB (heap grew %.1f MB), tree and movie lists %.1f MB, ratio %.2f  "
        "goal <= 1\n",
        indexBytes / 1e6, indexHeap / 1e6, tree / 1e6, double(indexHeap) / double(tree));

    // ---- from a keystroke to the tree painted, in a real window
    TForm_Main window(dm);
    window.setLibraryFolder(folder.path() + "/");
    window.setCommandLine({QStringLiteral("reelvista")});
    window.show();
    auto* pane = window.findChild<reelvista::app::LibraryPane*>();
    auto* search = window.findChild<reelvista::app::LibrarySearch*>();
    auto* box = window.findChild<QLineEdit*>(QStringLiteral("Edit_Search"));
    auto* view = window.findChild<QTreeView*>(QStringLiteral("TreeView_list"));
    reelvista::bench::waitFor([&] { return !pane->libraryBusy(); }, 60000);
    // Ready once a query has been answered.
    box->setFocus();
    box->setText(QStringLiteral("x"));
    if (!reelvista::bench::waitFor([&] { return search->shownText() == QStringLiteral("x"); },
                                   60000)) {
        std::printf("error: the search never answered\n");
        return 1;
    }
    box->clear();

    const char* const queries[] = {"yueliang", "liudehua", "wangqing", "tianmimi",
                                   "ldhzxydl", "lovenigh", "dream he", "cafe riv"};
    const QStringList chinese{QStringLiteral("月亮代表我的心甜"),
                              QStringLiteral("劉德華張學友愛你"),
                              QStringLiteral("长城音乐银行梦想")};
    QStringList typed;
    for (const char* q : queries)
        typed << QString::fromLatin1(q);
    typed << chinese;

    QStringList titles = pane->movieTitles();
    std::map<int, std::vector<double>> keystroke;
    std::map<int, std::vector<double>> reference;
    std::map<int, std::vector<double>> found;
    for (int round = 0; round < rounds; ++round) {
        for (const QString& query : typed) {
            box->clear();
            QCoreApplication::processEvents();
            for (int length = 1; length <= query.size(); ++length) {
                const QString text = query.left(length);
                QElapsedTimer clock;
                clock.start();
                QTest::keyClick(window.windowHandle(), query.at(length - 1).toLatin1()
                                                           ? query.at(length - 1).toLatin1()
                                                           : 'x');
                if (box->text() != text)
                    box->setText(text);  // Chinese characters come through an input method
                const bool answered =
                    reelvista::bench::waitFor([&] { return search->shownText() == text; }, 10000);
                view->viewport()->repaint();
                keystroke[length].push_back(clock.nsecsElapsed() / 1e6);
                if (!answered)
                    std::printf("error: no answer to %s\n", qPrintable(text));

                clock.restart();
                int n = 0;
                for (const QString& title : std::as_const(titles))
                    n += title.contains(text, Qt::CaseInsensitive) ? 1 : 0;
                reference[length].push_back(clock.nsecsElapsed() / 1e6);
                found[length].push_back(n);
            }
        }
    }
    std::printf("\nfrom a keystroke to the filtered tree painted (%d rounds of %lld queries)\n",
                rounds, qlonglong(typed.size()));
    std::printf("%-8s %10s %10s %12s %12s\n", "length", "median ms", "p95 ms", "scan p95 ms",
                "ratio p95");
    double worst = 0;
    for (int length = 1; length <= 8; ++length) {
        const double p95 = percentile(keystroke[length], 0.95);
        const double scan = percentile(reference[length], 0.95);
        worst = std::max(worst, p95);
        std::printf("%-8d %10.1f %10.1f %12.1f %12.1f\n", length,
                    percentile(keystroke[length], 0.5), p95, scan, p95 / scan);
    }
    std::vector<double> all;
    for (const auto& [length, values] : keystroke)
        all.insert(all.end(), values.begin(), values.end());
    std::printf("all keystrokes: median %.1f ms, p95 %.1f ms  goal p95 <= 30 ms\n",
                percentile(all, 0.5), percentile(all, 0.95));
    std::printf("the same timer idle, for reference: %.1f ms late at most\n",
                reelvista::bench::TimerLateness::whileIdle(1000));
    window.close();
    return 0;
}

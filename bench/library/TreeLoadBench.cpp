// Loading the library tree from a synthetic library against a raw read of the same rows,
// measured side by side in the same run.
//
//   bench_tree_load [--genres G] [--artists A] [--movies M] [--rounds R]
//
// Default: 50 genres × 200 artists × 10 movies, plus 20 artist-less movies per genre
// (100,000 + 1,000 movies), 9 rounds. Each round reads the rows raw (one plain query per
// table, kept in memory) and loads the tree as the main window does (the library's worker
// reads the rows, the window's thread builds a shown tree view's nodes in pieces), once with
// the progress told to nobody and once to a shown progress bar, which repaints itself at each
// new value; the three take turns at going first, after a round that does not count. Printed:
// the median of the rounds and their spread for each and for the ratios of the loads to the
// raw read (goal: at most 2), the longest time the window's thread did not answer during a
// load, measured as the lateness of a repeating 10 ms timer (goal: at most 50 ms), and the
// memory of the loaded tree and lists against that of the raw rows (goal: at most 2 times).
#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <malloc.h>
#include <time.h>

#include "app/LibraryTreeFeeder.h"
#include "bench/BenchSupport.h"
#include "bench/library/SyntheticLibrary.h"
#include "library/LibraryTreeReader.h"
#include "library/LibraryWorker.h"
#include "library/TDM.h"
#include "resources/Icons.h"

namespace {

using reelvista::bench::option;

// Processor time of this thread, which other programs on the machine do not inflate.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// Bytes in use on the heap.
qint64 heapInUse() {
    return qint64(mallinfo2().uordblks);
}

struct RawName {
    qint64 id = 0;
    qint64 owner = 0;
    QString name;
};

struct RawMovie {
    QString title;
    QString path;
    qint64 artist = 0;
    qint64 genre = 0;
};

struct RawRows {
    std::vector<RawName> genres;
    std::vector<RawName> artists;
    std::vector<RawMovie> movies;
};

// Every row the tree shows, read with one plain query per table and kept as it came.
RawRows readRaw(TDM& dm, int movieCount) {
    RawRows rows;
    rows.movies.reserve(movieCount);
    QSqlDatabase& db = dm.A22D1O1Cao1n1.database();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.exec(QStringLiteral("SELECT YYID, name FROM Genre"));
    while (query.next())
        rows.genres.push_back({query.value(0).toLongLong(), 0, query.value(1).toString()});
    query.exec(QStringLiteral("SELECT SwanID, YYID, name FROM Artist"));
    while (query.next())
        rows.artists.push_back(
            {query.value(0).toLongLong(), query.value(1).toLongLong(), query.value(2).toString()});
    query.exec(QStringLiteral("SELECT SongName, FilePath, SwanID, YYID FROM Movie"));
    while (query.next())
        rows.movies.push_back({query.value(0).toString(), query.value(1).toString(),
                               query.value(2).toLongLong(), query.value(3).toLongLong()});
    return rows;
}

// One measured run of a candidate.
struct Run {
    double seconds = 0;
    double cpuSeconds = 0;
    double longestStretchMs = 0;
    qint64 bytes = 0;
    bool complete = true;
};

class Bench {
  public:
    Bench(TDM& dm, int total) : dm_(dm), total_(total) {
        view_.setModel(&model_);
        view_.setUniformRowHeights(true);
        view_.show();
        progress_.setRange(0, 100);
        progress_.resize(474, 20);
        progress_.show();
        QCoreApplication::processEvents();
    }

    Run raw() {
        clearTree();
        Run run;
        const qint64 before = heapInUse();
        QElapsedTimer clock;
        clock.start();
        const double cpuStart = threadSeconds();
        dm_.A22D1O1Cao1n1.open();
        const RawRows rows = readRaw(dm_, total_);
        dm_.A22D1O1Cao1n1.close();
        run.seconds = clock.nsecsElapsed() / 1e9;
        run.cpuSeconds = threadSeconds() - cpuStart;
        run.bytes = heapInUse() - before;
        run.complete = int(rows.movies.size()) == total_;
        return run;
    }

    // The load as the main window runs it: the rows read on the library's worker, the nodes
    // of a shown tree built on this thread in pieces, and the progress told to a shown bar or
    // to nobody.
    Run load(bool withProgressBar) {
        clearTree();
        Run run;
        const qint64 before = heapInUse();
        reelvista::app::LibraryTreeFeeder feeder(
            model_, paths_, titles_,
            {reelvista::resources::genreFolderIcon(), reelvista::resources::artistFolderIcon(),
             reelvista::resources::movieIcon()});
        if (withProgressBar)
            QObject::connect(&feeder, &reelvista::app::LibraryTreeFeeder::progress, &progress_,
                             &QProgressBar::setValue);
        bool done = false;
        QObject::connect(&feeder, &reelvista::app::LibraryTreeFeeder::finished,
                         [&done] { done = true; });
        auto outbox = std::make_shared<reelvista::library::Outbox>(&feeder);
        progress_.setValue(0);
        reelvista::bench::TimerLateness lateness;
        QElapsedTimer clock;
        clock.start();
        const double cpuStart = threadSeconds();
        lateness.start();
        feeder.begin();
        worker_.start([outbox, feederPointer = &feeder,
                       file = dm_.databaseFile()](const reelvista::library::CancelToken&) {
            reelvista::library::LibraryTreeReader reader(
                file, {[&](int total) {
                           outbox->post([feederPointer, total] { feederPointer->setTotal(total); });
                       },
                       [&](reelvista::library::TreeGenre genre) {
                           outbox->post([feederPointer, genre = std::move(genre)]() mutable {
                               feederPointer->addGenre(std::move(genre));
                           });
                       },
                       {}});
            reader.read();
            outbox->post([feederPointer] { feederPointer->finish(); });
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        run.seconds = clock.nsecsElapsed() / 1e9;
        run.cpuSeconds = threadSeconds() - cpuStart;
        run.longestStretchMs = lateness.stop();
        outbox->close();
        run.bytes = heapInUse() - before;
        run.complete = paths_.size() == total_ && titles_.size() == total_;
        return run;
    }

  private:
    // Each candidate starts without the other's rows.
    void clearTree() {
        model_.clear();
        paths_ = QStringList();
        titles_ = QStringList();
        QCoreApplication::processEvents();
    }

    TDM& dm_;
    reelvista::library::LibraryWorker worker_;
    int total_;
    QStandardItemModel model_;
    QTreeView view_;
    QProgressBar progress_;
    QStringList paths_;
    QStringList titles_;
};

struct Round {
    Run raw;
    Run load;
    Run loadWithBar;
};

struct Spread {
    double median = 0;
    double min = 0;
    double max = 0;
};

template <typename Field>
Spread spreadOf(const std::vector<Round>& rounds, Field field) {
    std::vector<double> values;
    for (const Round& round : rounds)
        values.push_back(field(round));
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

void printSpread(const char* what, const Spread& spread, const char* unit, const char* goal) {
    std::printf("%-44s %7.3f%s (%.3f .. %.3f)%s\n", what, spread.median, unit, spread.min,
                spread.max, goal);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int genres = option(argc, argv, "--genres", 50);
    const int artists = option(argc, argv, "--artists", 200);
    const int movies = option(argc, argv, "--movies", 10);
    const int roundCount = std::max(1, option(argc, argv, "--rounds", 9));

    QTemporaryDir folder;
    TDM dm;
    dm.setConnectionText(folder.path() + "/");
    dm.A22D1O1Cao1n1.open();
    reelvista::bench::SyntheticLibrary library;
    library.genres = genres;
    library.artists = artists;
    library.movies = movies;
    reelvista::bench::fillSyntheticLibrary(dm.A22D1O1Cao1n1.database(), library);
    dm.A22D1O1Cao1n1.close();
    const int total = genres * (artists * movies + 20);
    std::printf("library: %d genres, %d artists, %d movies\n", genres, genres * artists, total);

    // Both candidates run on a heap that keeps what it was given: the raw rows and the tree
    // differ in size, and memory that one of them returned to the system would otherwise be
    // faulted in again by the other. A first round that does not count warms everything up.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    Bench bench(dm, total);
    bench.load(false);
    bench.load(true);
    bench.raw();
    std::vector<Round> rounds;
    bool complete = true;
    for (int i = 1; i <= roundCount; ++i) {
        Round round;
        // The three take turns at going first.
        switch (i % 3) {
            case 1:
                round.raw = bench.raw();
                round.load = bench.load(false);
                round.loadWithBar = bench.load(true);
                break;
            case 2:
                round.load = bench.load(false);
                round.loadWithBar = bench.load(true);
                round.raw = bench.raw();
                break;
            default:
                round.loadWithBar = bench.load(true);
                round.raw = bench.raw();
                round.load = bench.load(false);
                break;
        }
        complete =
            complete && round.raw.complete && round.load.complete && round.loadWithBar.complete;
        std::printf(
            "round %d: raw read %.3f s, tree load %.3f s (ratio %.2f), with progress bar %.3f s "
            "(ratio %.2f)\n",
            i, round.raw.seconds, round.load.seconds, round.load.seconds / round.raw.seconds,
            round.loadWithBar.seconds, round.loadWithBar.seconds / round.raw.seconds);
        std::fflush(stdout);
        rounds.push_back(round);
    }

    std::printf("\nmedian of %d rounds (min .. max)\n", roundCount);
    printSpread("raw read", spreadOf(rounds, [](const Round& r) { return r.raw.seconds; }), " s",
                "");
    printSpread("tree load", spreadOf(rounds, [](const Round& r) { return r.load.seconds; }), " s",
                "");
    printSpread("ratio tree load / raw read",
                spreadOf(rounds, [](const Round& r) { return r.load.seconds / r.raw.seconds; }), "",
                "  goal <= 2");
    printSpread(
        "  in processor time of the window's thread",
        spreadOf(rounds, [](const Round& r) { return r.load.cpuSeconds / r.raw.cpuSeconds; }), "",
        "");
    printSpread("tree load with a progress bar",
                spreadOf(rounds, [](const Round& r) { return r.loadWithBar.seconds; }), " s", "");
    printSpread(
        "ratio with a progress bar / raw read",
        spreadOf(rounds, [](const Round& r) { return r.loadWithBar.seconds / r.raw.seconds; }), "",
        "");
    std::printf("the same timer idle, for reference: %.1f ms late at most\n",
                reelvista::bench::TimerLateness::whileIdle(2000));
    printSpread("longest time the window did not answer (10 ms timer late)",
                spreadOf(rounds,
                         [](const Round& r) {
                             return std::max(r.load.longestStretchMs,
                                             r.loadWithBar.longestStretchMs);
                         }),
                " ms", "  goal <= 50");
    const double treeMb =
        spreadOf(rounds, [](const Round& r) { return r.load.bytes / 1e6; }).median;
    const double rawMb = spreadOf(rounds, [](const Round& r) { return r.raw.bytes / 1e6; }).median;
    std::printf("memory: tree and lists %.1f MB, raw rows %.1f MB, ratio %.2f  goal <= 2\n", treeMb,
                rawMb, treeMb / rawMb);
    if (!complete)
        std::printf("error: a candidate did not read every movie\n");
    return complete ? 0 : 1;
}

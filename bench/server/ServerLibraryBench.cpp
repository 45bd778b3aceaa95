// Speed of the library on a PostgreSQL server over loopback, against references measured in the
// same run. The benchmark starts a server of its own (as the tests do, in a temporary folder, as
// an unprivileged user when run as root), with its writes flushed to the disk as a real server's.
//
//   bench_server_library [--movies N] [--rounds R] [--rooms K]
//
// 1. Build: N movies (default 100,000) in the folder layout of SyntheticFolders.h, built by the
//    headless build into the server and into a library file, taking turns at going first.
//    Goal: the server's build at most 2 times the file's, in the median of R rounds (default 3).
// 2. Tree load: the synthetic library of 101,000 movies (SyntheticLibrary.h) read from the server
//    as the tree reads it (every row into the genres handed to the tree), against the raw read of
//    the same rows by psql's COPY … TO STDOUT over the same loopback. Goal: at most 2 times, in
//    the median of 3R rounds. The same read from a library file is printed beside it.
// 3. Rooms: K rooms (default 10), each on a thread and a connection of its own, load the tree
//    again and again while a build of the N movies replaces the library they read. Every load
//    must see the whole old library or the whole new one. Goal: each load at most 2 times a lone
//    load. The same K rooms loading at once without a build are printed as a second reference:
//    on a machine with fewer cores than rooms, the rooms share the processors whether or not a
//    build runs, and the two figures tell that share from the build's.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QString>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/builder/SyntheticFolders.h"
#include "bench/library/SyntheticLibrary.h"
#include "builder/BuildCommand.h"
#include "library/LibraryConnection.h"
#include "library/LibraryError.h"
#include "library/LibraryLocation.h"
#include "library/LibraryTreeReader.h"
#include "tools/pgserver/PostgresServer.h"

namespace {

using reelvista::bench::option;

namespace fs = std::filesystem;
using reelvista::library::LibraryLocation;

struct Spread {
    double median = 0;
    double min = 0;
    double max = 0;
};

Spread spreadOf(std::vector<double> values) {
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

void printSpread(const char* what, const Spread& spread, const char* unit, const char* goal) {
    std::printf("%-46s %8.3f%s (%.3f .. %.3f)%s\n", what, spread.median, unit, spread.min,
                spread.max, goal);
}

LibraryLocation serverLibrary(const reelvista::test::PostgresServer& server,
                              const QString& database) {
    return LibraryLocation::server(
        reelvista::library::parseServerAddress(server.address(database)).address.value());
}

// The headless build of the main folder into the library; its time in seconds, or −1.
double build(const QString& library, const fs::path& mainFolder) {
    QString out;
    QString progress;
    QTextStream outStream(&out);
    QTextStream progressStream(&progress);
    QElapsedTimer clock;
    clock.start();
    const int status = reelvista::builder::runBuildCommand(
        {QStringLiteral("--database"), library, QString::fromStdString(mainFolder.string())},
        outStream, progressStream);
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (status != 0) {
        std::fprintf(stderr, "build into %s failed (%d): %s\n", qPrintable(library), status,
                     qPrintable(progress));
        return -1;
    }
    return seconds;
}

// The tree's read of the whole library: the number of movies it handed on, or −1 on an error.
qsizetype readTree(const LibraryLocation& location) {
    qsizetype movies = 0;
    std::vector<reelvista::library::TreeGenre> genres;
    reelvista::library::LibraryTreeReader reader(location,
                                                 {{},
                                                  [&](reelvista::library::TreeGenre genre) {
                                                      movies += genre.movieCount();
                                                      genres.push_back(std::move(genre));
                                                  },
                                                  {}});
    try {
        reader.read();
    } catch (const reelvista::library::LibraryError& error) {
        std::fprintf(stderr, "tree read failed: %s\n", qPrintable(error.text()));
        return -1;
    }
    return movies;
}

struct Timed {
    double seconds = 0;
    qsizetype movies = 0;
};

Timed timedTreeRead(const LibraryLocation& location) {
    QElapsedTimer clock;
    clock.start();
    const qsizetype movies = readTree(location);
    return {clock.nsecsElapsed() / 1e9, movies};
}

// The raw read of the rows the tree shows, by psql over the same loopback; −1 on a failure.
double psqlCopy(const reelvista::test::PostgresServer& server, const QString& database) {
    QProcess psql;
    psql.setProgram(reelvista::test::PostgresServer::programFolder() + QStringLiteral("/psql"));
    psql.setArguments(
        {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"),
         QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(server.port()),
         QStringLiteral("-U"), server.user(), QStringLiteral("-d"), database, QStringLiteral("-c"),
         QStringLiteral("COPY (SELECT YYID, name FROM Genre) TO STDOUT"), QStringLiteral("-c"),
         QStringLiteral("COPY (SELECT SwanID, YYID, name FROM Artist) TO STDOUT"),
         QStringLiteral("-c"),
         QStringLiteral("COPY (SELECT SongName, FilePath, SwanID, YYID FROM Movie) "
                        "TO STDOUT")});
    psql.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    psql.start();
    if (!psql.waitForFinished(120000) || psql.exitStatus() != QProcess::NormalExit ||
        psql.exitCode() != 0) {
        std::fprintf(stderr, "psql failed: %s\n", psql.readAllStandardError().constData());
        return -1;
    }
    return clock.nsecsElapsed() / 1e9;
}

// Rooms loading the tree on threads of their own: each load's time and what it saw.
class Rooms {
  public:
    struct Load {
        double seconds = 0;
        qsizetype movies = 0;
    };

    // Each room loads `loads` times, or, with loads 0, until stop().
    Rooms(const LibraryLocation& location, int rooms, int loads) {
        for (int r = 0; r < rooms; ++r)
            threads_.emplace_back([this, location, loads] {
                for (int i = 0; loads == 0 ? !stop_.load() : i < loads; ++i) {
                    const Timed read = timedTreeRead(location);
                    const std::lock_guard lock(mutex_);
                    loads_.push_back({read.seconds, read.movies});
                }
            });
    }
    ~Rooms() { join(); }

    void stop() { stop_ = true; }
    std::vector<Load> join() {
        for (std::thread& thread : threads_)
            if (thread.joinable())
                thread.join();
        return loads_;
    }

  private:
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Load> loads_;
    std::vector<std::thread> threads_;
};

std::vector<double> secondsOf(const std::vector<Rooms::Load>& loads) {
    std::vector<double> seconds;
    for (const Rooms::Load& load : loads)
        seconds.push_back(load.seconds);
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int movies = std::max(1, option(argc, argv, "--movies", 100000));
    const int rounds = std::max(1, option(argc, argv, "--rounds", 3));
    const int roomCount = std::max(1, option(argc, argv, "--rooms", 10));

    std::printf("starting a PostgreSQL server ...\n");
    std::fflush(stdout);
    reelvista::test::PostgresServer server(reelvista::test::PostgresServer::Options{true});
    if (!server.running()) {
        std::fprintf(stderr, "error: no PostgreSQL server: %s\n", qPrintable(server.error()));
        return 1;
    }
    qputenv("PGPASSFILE", QFile::encodeName(server.writePasswordFile()));
    qunsetenv("PGPASSWORD");
    bool ok = true;

    // 1. The build.
    QTemporaryDir work;
    const fs::path folders = fs::path(work.path().toStdString()) / "Movies";
    const int expected = reelvista::bench::generateLibrary(folders, movies);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::recursive_directory_iterator(folders))
        ++entries;
    std::printf("generated %d movies (%zu entries)\n\n1. build into the server and into a file\n",
                expected, entries);
    ok = ok && server.createDatabase(QStringLiteral("built"));
    const QString serverAddress = server.address(QStringLiteral("built"));
    const QString file = work.filePath(QStringLiteral("MovieDataBaseEN.db"));
    std::vector<double> fileBuilds;
    std::vector<double> serverBuilds;
    std::vector<double> buildRatios;
    for (int round = 1; round <= rounds && ok; ++round) {
        double fileSeconds = 0;
        double serverSeconds = 0;
        if (round % 2 == 1) {
            fileSeconds = build(file, folders);
            serverSeconds = build(serverAddress, folders);
        } else {
            serverSeconds = build(serverAddress, folders);
            fileSeconds = build(file, folders);
        }
        ok = fileSeconds > 0 && serverSeconds > 0;
        std::printf("round %d: file %.3f s, server %.3f s, ratio %.2f\n", round, fileSeconds,
                    serverSeconds, serverSeconds / fileSeconds);
        std::fflush(stdout);
        fileBuilds.push_back(fileSeconds);
        serverBuilds.push_back(serverSeconds);
        buildRatios.push_back(serverSeconds / fileSeconds);
    }
    const qsizetype built = readTree(serverLibrary(server, QStringLiteral("built")));
    if (built != expected) {
        std::printf("error: the server's library has %lld movies, not %d\n", qint64(built),
                    expected);
        ok = false;
    }

    // 2. The tree load.
    reelvista::bench::SyntheticLibrary synthetic;
    const LibraryLocation treeLibrary = serverLibrary(server, QStringLiteral("tree"));
    const LibraryLocation treeFile =
        LibraryLocation::file(work.filePath(QStringLiteral("tree.db")));
    ok = ok && server.createDatabase(QStringLiteral("tree"));
    for (const LibraryLocation& location : {treeLibrary, treeFile}) {
        if (!ok)
            break;
        reelvista::library::LibraryConnection connection;
        connection.setLocation(location);
        try {
            connection.open();
            reelvista::bench::fillSyntheticLibrary(connection.database(), synthetic);
        } catch (const reelvista::library::LibraryError& error) {
            std::fprintf(stderr, "cannot fill %s: %s\n", qPrintable(location.text()),
                         qPrintable(error.text()));
            ok = false;
        }
    }
    std::printf("\n2. tree load of %d movies\n", synthetic.total());
    std::vector<double> rawReads;
    std::vector<double> serverLoads;
    std::vector<double> fileLoads;
    std::vector<double> loadRatios;
    // A first round that does not count warms the server's cache and the client's.
    if (ok) {
        psqlCopy(server, QStringLiteral("tree"));
        timedTreeRead(treeLibrary);
        timedTreeRead(treeFile);
    }
    for (int round = 1; round <= 3 * rounds && ok; ++round) {
        double raw = 0;
        Timed fromServer;
        if (round % 2 == 1) {
            raw = psqlCopy(server, QStringLiteral("tree"));
            fromServer = timedTreeRead(treeLibrary);
        } else {
            fromServer = timedTreeRead(treeLibrary);
            raw = psqlCopy(server, QStringLiteral("tree"));
        }
        const Timed fromFile = timedTreeRead(treeFile);
        ok = raw > 0 && fromServer.movies == synthetic.total() &&
             fromFile.movies == synthetic.total();
        std::printf(
            "round %d: psql COPY %.3f s, tree load from the server %.3f s (ratio %.2f), "
            "from a file %.3f s\n",
            round, raw, fromServer.seconds, fromServer.seconds / raw, fromFile.seconds);
        std::fflush(stdout);
        rawReads.push_back(raw);
        serverLoads.push_back(fromServer.seconds);
        fileLoads.push_back(fromFile.seconds);
        loadRatios.push_back(fromServer.seconds / raw);
    }

    // 3. Rooms loading while a build replaces their library.
    std::printf("\n3. %d rooms loading the tree of the server\n", roomCount);
    std::fflush(stdout);
    const double lone = spreadOf(serverLoads).median;
    std::vector<Rooms::Load> together;
    std::vector<Rooms::Load> duringBuild;
    double roomsBuild = 0;
    if (ok) {
        together = Rooms(treeLibrary, roomCount, 3).join();
        Rooms rooms(treeLibrary, roomCount, 0);
        roomsBuild = build(treeLibrary.serverAddress.text(), folders);
        rooms.stop();
        duringBuild = rooms.join();
        ok = roomsBuild > 0;
    }
    int oldSeen = 0;
    int newSeen = 0;
    int partSeen = 0;
    for (const Rooms::Load& load : duringBuild) {
        oldSeen += load.movies == synthetic.total() ? 1 : 0;
        newSeen += load.movies == expected ? 1 : 0;
        partSeen += load.movies != synthetic.total() && load.movies != expected ? 1 : 0;
    }
    ok = ok && partSeen == 0;

    std::printf("\nmedian of the rounds (min .. max)\n");
    printSpread("build into a file", spreadOf(fileBuilds), " s", "");
    printSpread("build into the server", spreadOf(serverBuilds), " s", "");
    printSpread("ratio server / file", spreadOf(buildRatios), "", "  goal <= 2");
    printSpread("raw read, psql COPY ... TO STDOUT", spreadOf(rawReads), " s", "");
    printSpread("tree load from the server", spreadOf(serverLoads), " s", "");
    printSpread("ratio tree load / raw read", spreadOf(loadRatios), "", "  goal <= 2");
    printSpread("tree load from a file, for comparison", spreadOf(fileLoads), " s", "");
    const Spread alone = spreadOf(secondsOf(together));
    const Spread during = spreadOf(secondsOf(duringBuild));
    std::printf("%d rooms at once, no build: %zu loads\n", roomCount, together.size());
    printSpread("  each load", alone, " s", "");
    printSpread("  ratio to a lone load", {alone.median / lone, alone.min / lone, alone.max / lone},
                "", "");
    std::printf("%d rooms at once during a build of %.1f s: %zu loads (%d old, %d new, %d part)\n",
                roomCount, roomsBuild, duringBuild.size(), oldSeen, newSeen, partSeen);
    printSpread("  each load", during, " s", "");
    printSpread("  ratio to a lone load",
                {during.median / lone, during.min / lone, during.max / lone}, "", "  goal <= 2");
    printSpread(
        "  ratio to the rooms without a build",
        {during.median / alone.median, during.min / alone.median, during.max / alone.median}, "",
        "");
    std::printf("processors on this machine: %u\n", std::thread::hardware_concurrency());
    if (!ok)
        std::printf("error: a step failed or a room saw part of a library\n");
    return ok ? 0 : 1;
}

// Speed of the headless library build on a generated library, against a reference measured in
// the same run: a plain walk of the same tree plus one bulk insert of its files as movie rows
// in one transaction. Goal, with a warm cache, also on a busy machine: at most 1.2 times the
// reference, in the median of the rounds.
//
//   bench_library_build [--movies N] [--rounds R] [--keep]
//
// N movies (default 100,000) in the layout of SyntheticFolders.h. Each round runs the reference and
// the build; the median of the rounds counts, and their spread shows how noisy the machine was.
//
// Then the same library is built once from the builder window, as a user builds it (with the
// window's pauses between the folders), and the longest time the window's thread did not
// answer meanwhile is printed: the lateness of a repeating 10 ms timer (goal: at most 50 ms).
// --no-window leaves that out.
#include <QAbstractItemModel>
#include <QApplication>
#include <QPushButton>
#include <QSqlQuery>
#include <QString>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/builder/SyntheticFolders.h"
#include "builder/BuildCommand.h"
#include "builder/BuilderPrompts.h"
#include "builder/TForm_Auto.h"
#include "library/LibraryConnection.h"
#include "library/LibraryStatements.h"
#include "library/LibraryWriter.h"
#include "library/TDM.h"
#include "platform/AssociationNotifier.h"
#include "platform/Registry.h"

namespace {

namespace fs = std::filesystem;
using reelvista::bench::generateLibrary;
using Clock = std::chrono::steady_clock;

struct Options {
    int movies = 100000;
    int rounds = 5;
    bool keep = false;
    bool window = true;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--movies" && i + 1 < argc) {
            options.movies = std::max(1, std::atoi(argv[++i]));
        } else if (argument == "--rounds" && i + 1 < argc) {
            options.rounds = std::max(1, std::atoi(argv[++i]));
        } else if (argument == "--keep") {
            options.keep = true;
        } else if (argument == "--no-window") {
            options.window = false;
        } else {
            std::fprintf(stderr, "usage: %s [--movies N] [--rounds R] [--keep] [--no-window]\n",
                         argv[0]);
            return false;
        }
    }
    return true;
}

struct Spread {
    double median = 0;
    double min = 0;
    double max = 0;
};

Spread spreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The plain walk and the bulk insert of every file as a movie row.
double runReference(const fs::path& root, const QString& databaseFile, int& rows) {
    fs::remove(databaseFile.toStdString());
    const auto start = Clock::now();
    struct Row {
        QString path;
        QString title;
    };
    std::vector<Row> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file())
            found.push_back({QString::fromStdString(entry.path().string()),
                             QString::fromStdString(entry.path().stem().string())});
    }
    reelvista::library::LibraryConnection connection;
    connection.setDatabaseFile(databaseFile);
    connection.open();
    QSqlQuery insert(connection.database());
    insert.prepare(reelvista::library::statements::kAppendMovie);
    connection.database().transaction();
    int serial = 0;
    for (const Row& row : found) {
        insert.bindValue(0, row.path);
        insert.bindValue(1, row.title);
        insert.bindValue(2, 1);
        insert.bindValue(3, QVariant());
        insert.bindValue(4, ++serial);
        if (!insert.exec()) {
            std::fprintf(stderr, "reference insert failed\n");
            break;
        }
    }
    connection.database().commit();
    insert.finish();
    connection.close();
    rows = serial;
    return secondsSince(start);
}

double runBuild(const fs::path& root, const QString& databaseFile, QString& summary) {
    QString out;
    QString progress;
    QTextStream outStream(&out);
    QTextStream progressStream(&progress);
    const auto start = Clock::now();
    const int status = reelvista::builder::runBuildCommand(
        {QStringLiteral("--database"), databaseFile, QString::fromStdString(root.string())},
        outStream, progressStream);
    const double seconds = secondsSince(start);
    if (status != 0)
        std::fprintf(stderr, "build failed (%d): %s\n", status, qPrintable(progress));
    summary = out.trimmed();
    return seconds;
}

// The builder window's dialogs and registry, answered without a desktop.
class QuietKey : public reelvista::platform::RegistryKey {
  public:
    void writeString(const QString&, const QString&) override {}
    void writeInteger(const QString&, qint32) override {}
};
class QuietDesktop : public reelvista::builder::BuilderPrompts,
                     public reelvista::platform::Registry,
                     public reelvista::platform::AssociationNotifier {
  public:
    explicit QuietDesktop(QString folder) : folder_(std::move(folder)) {}
    void chooseFolder(QWidget*, std::function<void(const QString&)> chosen) override {
        chosen(folder_);
    }
    void showError(QWidget*, const QString& text) override {
        std::fprintf(stderr, "window build: %s\n", qPrintable(text));
    }
    void showInformation(QWidget*, const QString&) override {}
    void beep() override {}
    std::unique_ptr<reelvista::platform::RegistryKey> openKey(reelvista::platform::RootKey,
                                                              const QString&) override {
        return std::make_unique<QuietKey>();
    }
    void deleteKey(reelvista::platform::RootKey, const QString&) override {}
    void associationsChanged(const QStringList&) override {}

  private:
    QString folder_;
};

struct WindowBuild {
    double seconds = 0;
    double lateMs = 0;
    int rows = 0;
};

// 增加文件夹, 开始, and the wait for the start button to come back, in a shown window.
WindowBuild runWindowBuild(const fs::path& root, const QString& programFolder) {
    TDM dm;
    dm.setConnectionText(programFolder);
    QuietDesktop desktop(QString::fromStdString(root.string()));
    reelvista::builder::TForm_Auto form(
        reelvista::builder::BuilderContext{dm, [] {}, programFolder, desktop, desktop, desktop});
    form.show();
    reelvista::bench::waitFor([&] { return dm.worker.idle(); }, 10000);
    form.Button_ADDdir->click();
    WindowBuild build;
    reelvista::bench::TimerLateness lateness;
    const auto start = Clock::now();
    lateness.start();
    form.Button_Make->click();
    while (!form.Button_Make->isEnabled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    build.seconds = secondsSince(start);
    build.lateMs = lateness.stop();
    build.rows = form.DBGrid1->model()->rowCount();
    form.close();
    return build;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Options options;
    if (!parse(argc, argv, options))
        return 2;

    QTemporaryDir work;
    work.setAutoRemove(!options.keep);
    const fs::path root = fs::path(work.path().toStdString()) / "Movies";
    std::printf("generating %d movies in %s ...\n", options.movies, root.c_str());
    std::fflush(stdout);
    const auto generationStart = Clock::now();
    const int expected = generateLibrary(root, options.movies);
    std::printf("generated %d movies in %.1f s\n", expected, secondsSince(generationStart));

    // A first walk brings the tree into the cache for both candidates.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::recursive_directory_iterator(root))
        ++entries;

    const QString referenceFile = work.filePath(QStringLiteral("reference.db"));
    const QString buildFile = work.filePath(QStringLiteral("MovieDataBaseEN.db"));
    std::vector<double> references;
    std::vector<double> builds;
    std::vector<double> ratios;
    int referenceRows = 0;
    QString summary;
    // The candidates take turns at going first, so neither always meets a colder cache or a
    // busier disk.
    for (int round = 1; round <= options.rounds; ++round) {
        double reference = 0;
        double build = 0;
        if (round % 2 == 1) {
            reference = runReference(root, referenceFile, referenceRows);
            build = runBuild(root, buildFile, summary);
        } else {
            build = runBuild(root, buildFile, summary);
            reference = runReference(root, referenceFile, referenceRows);
        }
        std::printf("round %d: reference %.3f s, build %.3f s, ratio %.2f\n", round, reference,
                    build, build / reference);
        std::fflush(stdout);
        references.push_back(reference);
        builds.push_back(build);
        ratios.push_back(build / reference);
    }

    const Spread reference = spreadOf(references);
    const Spread build = spreadOf(builds);
    const Spread ratio = spreadOf(ratios);
    std::printf("\n%zu entries walked; %d reference rows; build: %s\n", entries, referenceRows,
                qPrintable(summary));
    std::printf("median of %d rounds (min .. max)\n", options.rounds);
    std::printf("reference (walk + one bulk insert): %7.3f s (%.3f .. %.3f)  %8.0f rows/s\n",
                reference.median, reference.min, reference.max, referenceRows / reference.median);
    std::printf("headless build:                     %7.3f s (%.3f .. %.3f)  %8.0f movies/s\n",
                build.median, build.min, build.max, expected / build.median);
    std::printf("ratio build / reference:            %7.2f   (%.2f .. %.2f)    (goal <= 1.2)\n",
                ratio.median, ratio.min, ratio.max);
    if (options.window) {
        std::printf("\nbuilding once from the builder window (with its pauses) ...\n");
        std::fflush(stdout);
        const double idle = reelvista::bench::TimerLateness::whileIdle(2000);
        const WindowBuild window = runWindowBuild(root, work.path() + QStringLiteral("/"));
        std::printf("window build: %.1f s, %d rows in the grid\n", window.seconds, window.rows);
        std::printf(
            "longest time the window did not answer (10 ms timer late): %7.1f ms  "
            "(goal <= 50; the same timer idle: %.1f ms)\n",
            window.lateMs, idle);
    }
    if (options.keep)
        std::printf("kept %s\n", qPrintable(work.path()));
    return 0;
}

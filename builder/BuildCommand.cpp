/*
 * Turns the command-line arguments into build settings, runs the library build once and answers
 * with an exit status. Parsing comes first and signals misuse by throwing; the main folders, the
 * library's location and the exclusions are settled next, each able to end the command early
 * except the exclusions. Only then does a worker thread run the build, while the calling thread
 * sits in a local event loop. The worker fills the shared result and prints progress, and the
 * caller reads that result after the loop has ended.
 */
#include "builder/BuildCommand.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTextStream>

#include <optional>

#include "builder/BuilderSettings.h"
#include "builder/LibraryBuild.h"
#include "library/LibraryConnection.h"
#include "library/LibrarySettings.h"
#include "library/LibraryWorker.h"
#include "platform/ProgramPaths.h"

namespace reelvista::builder {

namespace {

const QString kUsage = QStringLiteral(
    "用法: reelvista-build [--database 文件|postgresql://用户@主机:端口/数据库] [--exclude "
    ".扩展名]... "
    "主文件夹...\n"
    "按主文件夹里的 类型/艺术家/电影 文件夹重新建立电影数据库。\n"
    "  --database 文件      数据库文件，或 PostgreSQL 服务器的地址（默认为 Reelvista.ini 的\n"
    "                       [Library] Server=，没有时为程序的 MovieDataBaseEN.db）；\n"
    "                       服务器的密码从 ~/.pgpass 或 PGPASSWORD 读取\n"
    "  --exclude .扩展名    不加入该扩展名的文件，可以重复（默认读取建库设置文件）\n");

struct CommandLine {
    // Holds a file path or a server address as typed; empty means that the stored library settings
    // decide.
    QString databaseFile;
    // Empty when none was given: the stored list applies then.
    QStringList exclusions;
    QStringList mainFolders;
    bool helpAsked = false;
};

// Thrown while parsing and caught in runBuildCommand, which prints the text above the usage.
struct UsageError {
    QString text;
};

// The value of an option given as "--name value" or "--name=value".
std::optional<QString> optionValue(const QString& option, const QStringList& arguments,
                                   qsizetype& i) {
    const QString& argument = arguments[i];
    if (argument == option) {
        if (i + 1 >= arguments.size())
            throw UsageError{QStringLiteral("%1 缺少参数").arg(option)};
        // Moves the caller's index onto the value, so that the parsing loop doesn't take it for a
        // main folder. With "--database a.db /films", i goes from 0 to 1 here and the loop goes on
        // at 2.
        return arguments[++i];
    }
    // The "=" is part of the match, so "--databases" is not taken for "--database" and ends up as
    // an unknown option.
    if (argument.startsWith(option + QLatin1Char('=')))
        return argument.mid(option.size() + 1);
    return std::nullopt;
}

CommandLine parse(const QStringList& arguments) {
    CommandLine line;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // After "--" even a name such as "-old" is a main folder; a lone "-" is one at any place.
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) ||
            argument == QLatin1String("-")) {
            line.mainFolders.append(argument);
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            // Parsing goes on after a help request, so a faulty option later in the line still
            // throws.
            line.helpAsked = true;
        } else if (const auto file = optionValue(QStringLiteral("--database"), arguments, i)) {
            // "--database=" gives a value that is present but empty, which would otherwise pass
            // for the option not being given.
            if (file->isEmpty())
                throw UsageError{QStringLiteral("--database 缺少文件名")};
            // A repeated --database replaces the earlier one, while each --exclude adds to the
            // list.
            line.databaseFile = *file;
        } else if (const auto extension = optionValue(QStringLiteral("--exclude"), arguments, i)) {
            if (extension->isEmpty())
                throw UsageError{QStringLiteral("--exclude 缺少扩展名")};
            line.exclusions.append(*extension);
        } else {
            throw UsageError{QStringLiteral("未知选项: %1").arg(argument)};
        }
    }
    if (!line.helpAsked && line.mainFolders.isEmpty())
        throw UsageError{QStringLiteral("没有指定主文件夹")};
    return line;
}

// A main folder as the build expects it: absolute, without a trailing separator.
QString mainFolderPath(const QString& argument) {
    // A relative path is resolved against the current directory. cleanPath already turns "/films/"
    // into "/films" but keeps the root's slash, which the loop below removes.
    QString path = QDir::cleanPath(QFileInfo(argument).absoluteFilePath());
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// Prints from the worker, as the build goes: a reader that takes the lines slowly holds the
// build back.
class ProgressPrinter : public BuildObserver {
  public:
    explicit ProgressPrinter(QTextStream& progress) : progress_(progress) {}

    // Kept because genreFolderEntered gets only an index into this list.
    void genreFoldersListed(const QStringList& folders) override { genreFolders_ = folders; }
    void genreFolderEntered(int index) override {
        // The index counts from 0, the printed number from 1: index 0 of 12 folders prints 1/12.
        // The path is filled in last, so a "%1" in a folder's name is not replaced.
        progress_ << QStringLiteral("类型 %1/%2: %3")
                         .arg(index + 1)
                         .arg(genreFolders_.size())
                         .arg(genreFolders_.value(index))
                  << Qt::endl;
    }
    void compactionFailed() override {
        progress_ << QStringLiteral("警告: 数据库压缩失败，继续建立") << Qt::endl;
    }

  private:
    QTextStream& progress_;
    QStringList genreFolders_;
};

}  // namespace

int runBuildCommand(const QStringList& arguments, QTextStream& out, QTextStream& progress) {
    CommandLine line;
    try {
        line = parse(arguments);
    } catch (const UsageError& error) {
        progress << error.text << '\n' << kUsage << Qt::flush;
        return kUsageError;
    }
    if (line.helpAsked) {
        out << kUsage << Qt::flush;
        return kBuildSucceeded;
    }

    BuildSettings settings;
    // One missing folder ends the command before the worker starts, so no build runs on part of
    // the list.
    for (const QString& argument : line.mainFolders) {
        if (!QFileInfo(argument).isDir()) {
            progress << QStringLiteral("错误: 主文件夹不存在: %1").arg(argument) << Qt::endl;
            return kBuildFailed;
        }
        settings.mainFolders.append(mainFolderPath(argument));
    }
    const platform::ProgramPaths& paths = platform::programPaths();
    library::LibraryLocation location;
    if (line.databaseFile.isEmpty()) {
        if (const QString problem = platform::prepareUserFolders(paths); !problem.isEmpty()) {
            progress << QStringLiteral("错误: %1").arg(problem) << Qt::endl;
            return kBuildFailed;
        }
        const library::LibrarySettings stored =
            library::loadLibrarySettings(paths.settingsFolder, paths.libraryFolder);
        if (!stored.serverProblem.isEmpty()) {
            progress << QStringLiteral("错误: %1").arg(stored.serverProblem) << Qt::endl;
            return kBuildFailed;
        }
        location = stored.location;
    } else {
        const library::LocationParse given = library::locationFromText(line.databaseFile);
        if (!given.problem.isEmpty()) {
            progress << QStringLiteral("错误: --database: %1").arg(given.problem) << Qt::endl;
            return kUsageError;
        }
        location = given.location;
        // Only a file location has a path to make absolute; a server's stays as parsed.
        if (!location.isServer())
            location.filePath = QFileInfo(location.filePath).absoluteFilePath();
    }
    // Exclusions from the command line replace the stored list; the two are not merged.
    if (!line.exclusions.isEmpty()) {
        settings.exclusions = ExclusionList(line.exclusions);
    } else if (const auto stored = loadExclusionList(builderSettingsFile(paths.settingsFolder))) {
        settings.exclusions = ExclusionList(*stored);
    }

    QElapsedTimer clock;
    clock.start();
    // The build runs on the library's worker with a connection of its own; this thread waits
    // in the command's event loop for its end.
    BuildResult result;
    {
        library::LibraryWorker worker;
        QEventLoop buildEnded;
        auto outbox = std::make_shared<library::Outbox>(&buildEnded);
        // The connection and the printer live inside this function, so they are created and
        // destroyed on the worker's thread.
        worker.start([&](const library::CancelToken&) {
            library::LibraryConnection connection;
            connection.setLocation(location);
            ProgressPrinter printer(progress);
            result = LibraryBuild(connection, printer).run(settings);
            // Posted after the result is written. Calling quit() directly could come before
            // exec(), where it has no effect, and the wait would not end.
            outbox->post([&buildEnded] { buildEnded.quit(); });
        });
        buildEnded.exec();
        outbox->close();
    }
    if (result.outcome == BuildResult::Outcome::Failed) {
        progress << QStringLiteral("错误: %1").arg(result.errorText) << Qt::endl;
        return kBuildFailed;
    }
    out << QStringLiteral("完成: 类型 %1，艺术家 %2，电影 %3，用时 %4 秒")
               .arg(result.genresAdded)
               .arg(result.artistsAdded)
               .arg(result.movies)
               .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 2)
        << Qt::endl;
    return kBuildSucceeded;
}

}  // namespace reelvista::builder

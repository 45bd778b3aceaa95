// The real program on a virtual display plays one list of about fifty bad files: empty,
// cut off, noise, wrong extensions, garbage after a valid head, a folder, a pipe, links that
// lead nowhere, a file deleted while it waits. Every row must end (broken, or the missing-file
// box, which the test closes as a user would), the list must end stopped, the program must
// neither crash nor hang, and it must hold no more open files or threads than before.
//
// The player's log (the reelvista.player and reelvista.graph categories) tells the test each
// step: "state FROM -> TO row R" with the states of app/Player.h.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <iostream>
#include <optional>

#include "tests/support/TestSupport.h"
#include "tests/support/VirtualDisplay.h"

namespace {

using namespace std::chrono_literals;
using reelvista::test::VirtualDisplay;

// The whole list, and the longest a step of the player may take before the test calls it a
// hang (the player's own preroll bound is 5 s, its watchdog 4 s).
constexpr auto kListBound = 300s;
constexpr auto kStallBound = 45s;

// Player states, as app/Player.h numbers them in its log.
enum PlayerState {
    Idle = 0,
    SwitchPending = 2,
    TearingDown = 3,
    Starting = 4,
    MissingFile = 5,
    Playing = 6,
};

enum class Outcome { None, Broken, Missing, PlayedToEnd, PlayedWithError };

const char* outcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::None:
            return "no outcome";
        case Outcome::Broken:
            return "broken";
        case Outcome::Missing:
            return "missing-file box";
        case Outcome::PlayedToEnd:
            return "played to its end";
        case Outcome::PlayedWithError:
            return "played until an error";
    }
    return "?";
}

struct Row {
    QString expected;  // "broken", "missing" or "any", as the corpus script says
    QString path;
    Outcome outcome = Outcome::None;
};

bool acceptable(const Row& row) {
    if (row.expected == QLatin1String("missing"))
        return row.outcome == Outcome::Missing;
    if (row.expected == QLatin1String("broken"))
        // A machine under load may let the player's preroll bound pass first; the error then
        // arrives while the item plays, and the watchdog moves on.
        return row.outcome == Outcome::Broken || row.outcome == Outcome::PlayedWithError;
    return row.outcome != Outcome::None && row.outcome != Outcome::Missing;
}

int entriesOf(const QString& folder) {
    return static_cast<int>(
        QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

struct Usage {
    int openFiles = 0;
    int threads = 0;
};

// What the open files are, counted by kind ("socket", "pipe", a path), for a failure report.
std::string openFilesOf(qint64 pid) {
    QMap<QString, int> kinds;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        ++kinds[QFile::symLinkTarget(fds.filePath(fd)).section(u':', 0, 0)];
    std::string text;
    for (auto it = kinds.cbegin(); it != kinds.cend(); ++it)
        text += QStringLiteral("  %1 x %2\n").arg(it.value()).arg(it.key()).toStdString();
    return text;
}

// Open files that belong to items: the system's shared data (the icon theme's cache, fonts)
// is opened once, when something first needs it, and kept for the whole run.
int itemFilesOf(qint64 pid) {
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    int count = 0;
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        count += !QFile::symLinkTarget(fds.filePath(fd)).startsWith(QLatin1String("/usr/"));
    return count;
}

Usage usageOf(qint64 pid) {
    return {itemFilesOf(pid), entriesOf(QStringLiteral("/proc/%1/task").arg(pid))};
}

class BadMediaList : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(work_.isValid());
        ASSERT_FALSE(display_.name().isEmpty()) << "Xvfb did not start";
        program_ = QStringLiteral(REELVISTA_PROGRAM);
        ASSERT_TRUE(QFileInfo(program_).isExecutable()) << program_.toStdString();
        ASSERT_NO_FATAL_FAILURE(makeCorpus());

        QDir().mkpath(work_.filePath(QStringLiteral("runtime")));
        QFile::setPermissions(
            work_.filePath(QStringLiteral("runtime")),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(QStringLiteral("DISPLAY"), display_.name());
        environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                            work_.filePath(QStringLiteral("runtime")));
        environment_.insert(QStringLiteral("QT_LOGGING_RULES"),
                            QStringLiteral("reelvista.player.debug=true\n"
                                           "reelvista.graph.debug=true"));
        environment_.insert(QStringLiteral("QT_MESSAGE_PATTERN"),
                            QStringLiteral("%{category}: %{message}"));
    }

    void TearDown() override {
        if (player_.state() != QProcess::NotRunning) {
            player_.kill();
            player_.waitForFinished(5000);
        }
    }

    void makeCorpus() {
        QProcess script;
        script.start(QStringLiteral(QT_TESTCASE_SOURCEDIR "/badmedia/make-bad-media.sh"),
                     {reelvista::test::fixturesDir(), work_.filePath(QStringLiteral("corpus"))});
        ASSERT_TRUE(script.waitForFinished(120000));
        ASSERT_EQ(script.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
        const QStringList lines =
            QString::fromUtf8(script.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        for (const QString& line : lines)
            rows_.push_back({line.section(u'\t', 0, 0), line.section(u'\t', 1), Outcome::None});
        ASSERT_GE(rows_.size(), 45u);
    }

    // Runs xdotool on the test's display; its output, or nothing when it failed or took too
    // long.
    std::optional<QString> xdotool(const QStringList& arguments) {
        QProcess tool;
        tool.setProcessEnvironment(environment_);
        tool.start(QStringLiteral("xdotool"), arguments);
        if (!tool.waitForFinished(10000)) {
            tool.kill();
            tool.waitForFinished(2000);
            return std::nullopt;
        }
        if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }

    // Presses Enter on the missing-file box, as a user would. The box of the row before may
    // still be on the screen while it is being destroyed, so a box is taken once only.
    bool closeMissingFileBox() {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 30000) {
            const auto windows =
                xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                         QStringLiteral("--name"), QStringLiteral("错误 - 源文件不存在")});
            for (const QString& window :
                 windows.value_or(QString()).split(u'\n', Qt::SkipEmptyParts)) {
                if (closedBoxes_.contains(window))
                    continue;
                if (xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}) &&
                    xdotool({QStringLiteral("key"), QStringLiteral("Return")})) {
                    closedBoxes_.insert(window);
                    return true;
                }
            }
            QThread::msleep(100);
        }
        return false;
    }

    QString logTail() const { return log_.right(6000); }

    QTemporaryDir work_;
    VirtualDisplay display_;
    QString program_;
    QProcessEnvironment environment_;
    std::vector<Row> rows_;
    QProcess player_;
    QString log_;
    QSet<QString> closedBoxes_;
};

TEST_F(BadMediaList, EveryRowEndsAndTheListStopsWithoutLeftovers) {
    QStringList arguments;
    for (const Row& row : rows_)
        arguments << row.path;
    const QString deletedWhileQueued =
        work_.filePath(QStringLiteral("corpus/deleted-while-queued.mkv"));
    ASSERT_TRUE(QFileInfo::exists(deletedWhileQueued));

    player_.setProcessEnvironment(environment_);
    player_.setStandardOutputFile(QProcess::nullDevice());
    player_.setReadChannel(QProcess::StandardError);
    player_.start(program_, arguments);
    ASSERT_TRUE(player_.waitForStarted(10000));
    const qint64 pid = player_.processId();

    static const QRegularExpression step(
        QStringLiteral("^reelvista\\.player: state (\\d+) -> (\\d+) row (\\d+)$"));
    const int lastRow = static_cast<int>(rows_.size());
    int current = 0;
    bool errorWhilePlaying = false;
    bool endOfStream = false;
    bool listEnded = false;
    std::optional<Usage> before;
    QString pending;
    QElapsedTimer total;
    QElapsedTimer sinceStep;
    total.start();
    sinceStep.start();

    while (!listEnded) {
        player_.waitForReadyRead(100);
        const QString text = QString::fromUtf8(player_.readAllStandardError());
        log_ += text;
        pending += text;
        qsizetype end;
        while ((end = pending.indexOf(u'\n')) >= 0) {
            const QString line = pending.left(end);
            pending.remove(0, end + 1);
            if (line.startsWith(QLatin1String("reelvista.graph: error:")))
                errorWhilePlaying = true;
            else if (line == QLatin1String("reelvista.graph: end of stream"))
                endOfStream = true;
            const QRegularExpressionMatch match = step.match(line);
            if (!match.hasMatch())
                continue;
            sinceStep.restart();
            const int from = match.captured(1).toInt();
            const int to = match.captured(2).toInt();
            const int row = match.captured(3).toInt();
            if (from == Idle && to == SwitchPending && row == 1) {
                // The list is taken over: this file goes while it waits for its turn.
                ASSERT_TRUE(QFile::remove(deletedWhileQueued));
            } else if (to == Starting || to == MissingFile) {
                ASSERT_GE(row, 1);
                ASSERT_LE(row, lastRow);
                current = row;
                errorWhilePlaying = false;
                endOfStream = false;
                if (to == MissingFile) {
                    rows_[current - 1].outcome = Outcome::Missing;
                    ASSERT_TRUE(closeMissingFileBox())
                        << "row " << row << ": the missing-file box was not found";
                }
            } else if (from == Starting && to == SwitchPending) {
                rows_[current - 1].outcome = Outcome::Broken;
            } else if (from == Playing && to == SwitchPending) {
                // The end of the stream, or the watchdog after an error.
                rows_[current - 1].outcome = endOfStream && !errorWhilePlaying
                                                 ? Outcome::PlayedToEnd
                                                 : Outcome::PlayedWithError;
            } else if (to == TearingDown && row == 2 && !before) {
                // The first clip has played and its graph is gone: the reference point.
                before = usageOf(pid);
            } else if (to == Idle) {
                listEnded = true;
                EXPECT_EQ(row, lastRow + 1) << "the list ended early";
            }
        }
        if (player_.state() != QProcess::Running) {
            FAIL() << "the program ended (exit status " << player_.exitStatus() << ", code "
                   << player_.exitCode() << ") at row " << current << "\n"
                   << logTail().toStdString();
        }
        if (total.elapsed() > std::chrono::milliseconds(kListBound).count() ||
            sinceStep.elapsed() > std::chrono::milliseconds(kStallBound).count()) {
            player_.kill();
            player_.waitForFinished(5000);
            FAIL() << "hang at row " << current << " ("
                   << rows_[static_cast<std::size_t>(std::max(current, 1) - 1)].path.toStdString()
                   << ") after " << total.elapsed() / 1000 << " s\n"
                   << logTail().toStdString();
        }
    }
    QMap<QString, int> outcomes;
    for (const Row& row : rows_)
        ++outcomes[QString::fromLatin1(outcomeName(row.outcome))];
    std::cout << "[ figures  ] " << lastRow << " rows in " << total.elapsed() / 1000 << " s:";
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it)
        std::cout << " " << it.value() << " " << it.key().toStdString() << ";";
    std::cout << "\n";

    for (const Row& row : rows_)
        EXPECT_TRUE(acceptable(row))
            << QFileInfo(row.path).fileName().toStdString() << ": " << outcomeName(row.outcome)
            << ", expected " << row.expected.toStdString();

    ASSERT_TRUE(before.has_value()) << "the first clip never ended";
    // Threads of the framework's pools stop some time after their last task.
    Usage after = usageOf(pid);
    reelvista::test::waitUntil(
        [&] {
            after = usageOf(pid);
            return after.openFiles <= before->openFiles && after.threads <= before->threads;
        },
        30s);
    std::cout << "[ figures  ] after the first clip: " << before->openFiles << " open files, "
              << before->threads << " threads; at the end: " << after.openFiles << " open files, "
              << after.threads << " threads\n";
    EXPECT_LE(after.openFiles, before->openFiles) << openFilesOf(pid);
    EXPECT_LE(after.threads, before->threads);
    EXPECT_EQ(player_.state(), QProcess::Running) << logTail().toStdString();
    EXPECT_FALSE(log_.contains(QLatin1String("AddressSanitizer")) ||
                 log_.contains(QLatin1String("runtime error:")))
        << logTail().toStdString();
}

}  // namespace

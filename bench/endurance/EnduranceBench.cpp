// A party's worth of playing: the real program plays a list of one-second clips to its end
// (500 by default). Its resident memory, open files and threads are printed when the first
// clip plays, every hundred items, and once the list has stopped; the goal is less than 20 MB
// of growth and no more open files or threads at the end than at the start.
//
//   bench_endurance [--items N] [--program PATH]
//
// Needs a display (bench/endurance/run.sh provides a virtual one) and ffmpeg for the clip.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

// One reading of the player's process, taken from /proc by usageOf. The result is the difference
// of two such readings. A value that cannot be read stays 0, so zeros mean that the process was
// gone or unreadable, not that it was small.
struct Usage {
    long rssKiB = 0;
    int openFiles = 0;
    int threads = 0;
};

// The entries in /proc/PID/fd are links, many of them to sockets, pipes and other targets that are
// not plain files. QDir::System keeps those in the list; without it the count would be too low. A
// folder that does not exist gives 0.
int entriesOf(const QString& folder) {
    return static_cast<int>(
        QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

Usage usageOf(qint64 pid) {
    Usage usage;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        // Files under /proc report a size of 0, so the text is read in one go instead of by size
        // or until atEnd().
        for (const QByteArray& line : status.readAll().split('\n')) {
            // For "VmRSS:   184320 kB", mid(6) drops the label, trimmed() the padding, and the
            // first field gives 184320.
            if (line.startsWith("VmRSS:"))
                usage.rssKiB = line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    // The kernel keeps one entry per open descriptor in fd and one per thread in task, so counting
    // names is enough.
    usage.openFiles = entriesOf(QStringLiteral("/proc/%1/fd").arg(pid));
    usage.threads = entriesOf(QStringLiteral("/proc/%1/task").arg(pid));
    return usage;
}

void print(const char* when, const Usage& usage) {
    std::printf("%-28s RSS %7.1f MB   open files %4d   threads %3d\n", when, usage.rssKiB / 1024.0,
                usage.openFiles, usage.threads);
    // Shows each reading at once, even when the output goes to a pipe or a log during a long run.
    std::fflush(stdout);
}

// Makes one second of test picture and tone from ffmpeg's own generators, so no input file is
// needed. The wait has no time limit. It returns false when ffmpeg cannot be started, crashes or
// exits with an error; the exit code means something only after a normal exit, hence the order of
// the checks.
bool makeClip(const QString& path) {
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-nostdin",
                                            "-hide_banner",
                                            "-loglevel",
                                            "error",
                                            "-y",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "testsrc=size=320x240:rate=25:duration=1",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "sine=frequency=440:sample_rate=48000:duration=1",
                                            "-map",
                                            "0",
                                            "-map",
                                            "1",
                                            "-c:v",
                                            "mpeg4",
                                            "-c:a",
                                            "aac",
                                            "-ac",
                                            "2",
                                            path});
    return ffmpeg.waitForFinished(-1) && ffmpeg.exitStatus() == QProcess::NormalExit &&
           ffmpeg.exitCode() == 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int items = 500;
    QString program = QStringLiteral(REELVISTA_PROGRAM);
    const QStringList arguments = app.arguments();
    // Options come in pairs of name and value. The bound i + 1 keeps the value in range, so a last
    // name without a value is ignored, as are unknown names.
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("--items"))
            items = arguments[i + 1].toInt();
        else if (arguments[i] == QLatin1String("--program"))
            program = arguments[i + 1];
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_endurance: needs a display; run bench/endurance/run.sh\n");
        return 2;
    }
    QTemporaryDir work;
    const QString clip = work.filePath(QStringLiteral("one second.mkv"));
    // The folder is checked first, so ffmpeg does not run without a place to write to.
    if (!work.isValid() || !makeClip(clip)) {
        std::fprintf(stderr, "bench_endurance: cannot make the clip\n");
        return 1;
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The loop below learns of the player's progress only from this debug category. With the rule
    // missing, no line would match.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("reelvista.player.debug=true"));
    // Fixes the form of the lines to the one the expression below expects, whatever pattern the
    // caller's environment sets.
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"),
                       QStringLiteral("%{category}: %{message}"));
    QProcess player;
    player.setProcessEnvironment(environment);
    player.setStandardOutputFile(QProcess::nullDevice());
    // waitForReadyRead watches the current read channel, which is standard output unless changed,
    // and the log arrives on standard error.
    player.setReadChannel(QProcess::StandardError);
    // The list is the same clip repeated, 500 paths by default.
    player.start(program, QStringList(items, clip));
    if (!player.waitForStarted(10000)) {
        std::fprintf(stderr, "bench_endurance: cannot start %s\n", qPrintable(program));
        return 1;
    }
    const qint64 pid = player.processId();
    std::printf("%d one-second items, the real program %s\n", items, qPrintable(program));

    // Matches a whole line such as "reelvista.player: state 5 -> 6 row 12". Only the second
    // number, the new state, is used.
    static const QRegularExpression step(
        QStringLiteral("^reelvista\\.player: state (\\d+) -> (\\d+) row (\\d+)$"));
    // These must equal the numbers the player writes to its log for these states.
    constexpr int kPlaying = 6;
    constexpr int kIdle = 0;
    QElapsedTimer clock;
    clock.start();
    // Holds text that has arrived without its newline yet; a line split over two reads is matched
    // once its rest is there.
    QString pending;
    Usage start;
    Usage last;
    bool started = false;
    bool ended = false;
    int played = 0;
    while (!ended && player.state() == QProcess::Running) {
        // The limit of 200 ms lets the loop look at the process state again even when nothing is
        // logged.
        player.waitForReadyRead(200);
        pending += QString::fromUtf8(player.readAllStandardError());
        qsizetype end;
        while ((end = pending.indexOf(u'\n')) >= 0) {
            const QRegularExpressionMatch match = step.match(pending.left(end));
            // The line is removed before it is judged, newline included, so a line that does not
            // match cannot hold up the loop.
            pending.remove(0, end + 1);
            if (!match.hasMatch())
                continue;
            const int to = match.captured(2).toInt();
            if (to == kPlaying) {
                ++played;
                if (!started) {
                    // The baseline is taken once something plays, so what the program loads to get
                    // that far does not count as growth.
                    start = usageOf(pid);
                    print("first item playing:", start);
                    started = true;
                } else if (played % 100 == 0) {
                    last = usageOf(pid);
                    print(qPrintable(QStringLiteral("item %1 playing:").arg(played)), last);
                }
            } else if (to == kIdle) {
                ended = true;
            }
        }
    }
    // The loop ended because the process did. Its /proc entries are gone, so there is nothing left
    // to compare.
    if (!ended) {
        std::fprintf(stderr, "bench_endurance: the program ended after %d items (exit code %d)\n",
                     played, player.exitCode());
        return 1;
    }
    // Pool threads of the media framework stop a little after their last task.
    QThread::sleep(20);
    // The player must still be running here, which is why it is killed only after this reading.
    const Usage end = usageOf(pid);
    print("list stopped (+20 s):", end);
    // Growth is the end minus the start: 184320 KiB at first and 194560 KiB at the end print as
    // 10.0 MB. The goals are only printed; missing them does not change the exit code.
    std::printf(
        "%d items played in %.0f s; RSS growth %.1f MB (goal < 20), open files %+d, "
        "threads %+d (goal: no growth)\n",
        played, clock.elapsed() / 1000.0, (end.rssKiB - start.rssKiB) / 1024.0,
        end.openFiles - start.openFiles, end.threads - start.threads);
    player.kill();
    // Waits for the process to be gone before the temporary folder with its clip is removed on
    // return.
    player.waitForFinished(5000);
    return 0;
}

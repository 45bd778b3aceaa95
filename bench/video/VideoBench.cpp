// The video on X11 (Xvfb) and on Wayland (a headless weston), each the probe program of the
// video tests playing the 1080p clip with its window filling the 1280 x 720 screen:
//  - full screen on and off: the time from the command to the first picture painted in the
//    new window (median of several switches; goal ≤ 150 ms);
//  - the processor time (user + system) of the program, and of the display server, over
//    the same seconds of playing, and the ratio Wayland ÷ X11 (goal ≤ 1.1).
//   bench_video FIXTURES_DIR
#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "bench/BenchSupport.h"
#include "tests/app/video/VideoServers.h"

using reelvista::bench::median;
using reelvista::test::VideoProbe;

namespace {

constexpr int kSwitches = 9;
constexpr int kPlayingSeconds = 7;

// User + system time of a process so far, in seconds.
double cpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command name, which may hold blanks, start after its ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / sysconf(_SC_CLK_TCK);
}

struct Figures {
    double onMs = -1;
    double offMs = -1;
    double programCpu = -1;
    double serverCpu = -1;
};

bool measure(const char* session, const QProcessEnvironment& environment, qint64 serverPid,
             const QString& clip, Figures* figures) {
    VideoProbe probe;
    QString why;
    if (!probe.start(environment, &why, {QStringLiteral("--fill")})) {
        std::printf("%s: %s\n", session, qPrintable(why));
        return false;
    }
    if (probe.ask(QStringLiteral("play ") + clip) != QLatin1String("played 1") ||
        !probe.ask(QStringLiteral("frames 10")).startsWith(QLatin1String("frames 1"))) {
        std::printf("%s: the clip does not play: %s\n", session, qPrintable(probe.errors()));
        return false;
    }
    // Processor time over seconds of plain playing, before any switch.
    const double program0 = cpuSeconds(probe.pid());
    const double server0 = cpuSeconds(serverPid);
    QThread::sleep(kPlayingSeconds);
    figures->programCpu = (cpuSeconds(probe.pid()) - program0) / kPlayingSeconds;
    figures->serverCpu = (cpuSeconds(serverPid) - server0) / kPlayingSeconds;

    // The clip plays on (it is restarted when it ends) while the window switches.
    std::vector<double> on;
    std::vector<double> off;
    for (int i = 0; i < kSwitches; ++i) {
        if (i % 4 == 0) {
            probe.ask(QStringLiteral("play ") + clip);
            probe.ask(QStringLiteral("frames 3"));
        }
        const double toFull =
            probe.ask(QStringLiteral("timed Menu_FullscrClick")).section(u' ', 1).toDouble();
        probe.ask(QStringLiteral("frames 3"));
        const double toWindow =
            probe.ask(QStringLiteral("timed Menu_Fullscr_ReClick")).section(u' ', 1).toDouble();
        probe.ask(QStringLiteral("frames 3"));
        if (toFull >= 0)
            on.push_back(toFull);
        if (toWindow >= 0)
            off.push_back(toWindow);
    }
    figures->onMs = median(on);
    figures->offMs = median(off);
    probe.ask(QStringLiteral("quit"), 2000);
    return true;
}

void print(const char* session, const Figures& f) {
    std::printf(
        "%-8s full screen on %6.1f ms, off %6.1f ms (median of %d); cpu program %5.1f %%, "
        "server %5.1f %%\n",
        session, f.onMs, f.offMs, kSwitches, 100 * f.programCpu, 100 * f.serverCpu);
}

// Starts a display server of that kind, measures on it and stops it again.
template <typename Server>
bool measureOn(const char* session, const QString& clip, Figures* figures) {
    Server server;
    QString why;
    if (!server.start(&why) ||
        !measure(session, server.clientEnvironment(), server.pid(), clip, figures)) {
        std::fprintf(stderr, "%s: %s\n", session, qPrintable(why));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_video FIXTURES_DIR\n");
        return 2;
    }
    const QString clip = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/hd1080.mkv");
    if (!QFile::exists(clip)) {
        std::fprintf(stderr, "missing %s\n", qPrintable(clip));
        return 1;
    }
    Figures x11;
    Figures wayland;
    if (!measureOn<reelvista::test::PlainX>("X11", clip, &x11) ||
        !measureOn<reelvista::test::HeadlessWeston>("Wayland", clip, &wayland))
        return 1;
    std::printf("1080p clip in a 1280 x 720 window, %d s of playing\n", kPlayingSeconds);
    print("X11", x11);
    print("Wayland", wayland);
    const double worst = std::max({x11.onMs, x11.offMs, wayland.onMs, wayland.offMs});
    std::printf("full screen switch, slowest median: %.1f ms (goal <= 150)\n", worst);
    std::printf("cpu Wayland / X11: program %.2f, program + server %.2f (goal <= 1.1)\n",
                wayland.programCpu / x11.programCpu,
                (wayland.programCpu + wayland.serverCpu) / (x11.programCpu + x11.serverCpu));
    return 0;
}

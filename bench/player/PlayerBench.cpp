// Start-up and decoding cost of the player against gst-play-1.0 on the same files.
//
//   bench_player CLIP [CLIP...] [--runs N]
//
// Start-up: time from the program's start until its first item's pipeline is PLAYING, less
// the fixed waits before the first item (500 ms command line, 50 ms switch, 800 ms tear-down
// pause); gst-play-1.0's figure is its whole run less the clip's length. CPU: seconds of
// processor time to play the clip to its end, this program in a child process each time;
// medians of the runs, which take turns. gst-play-1.0 shows the picture as it comes, in a
// window of the clip's size; the program scales it to its video window: the second reference
// is gst-play-1.0 scaling it to the same size with GStreamer's converter. When
// REELVISTA_BENCH_DISPLAY_PID names the X server, the CPU it spent on each run is printed too
// (it copies what each player hands it to its screen).
// Pictures: the clip's pictures against those the window showed; the difference is what was
// dropped on the way (late decoding, a late sink, a late window).
// Run it where both can show video (bench/player/run.sh starts an X server for it).
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSize>
#include <QTimer>

#include <gst/gst.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Entry.h"
#include "app/Player.h"
#include "app/TForm_Main.h"
#include "bench/BenchSupport.h"
#include "playback/GstMediaGraph.h"
#include "playback/VideoWindow.h"
#include "playback/core/GstHandles.h"

namespace {

constexpr double kFixedWaitsMs = 500 + 50 + 800;

struct Run {
    double wallMs = 0;
    double cpuSeconds = 0;
    double displaySeconds = 0;  // the X server's, while the command ran
    double playingMs = -1;      // reported by the child for the program's own runs
    double painted = -1;        // likewise: the pictures its window showed
    QSize shown;                // likewise: the size the picture was shown at
};

double seconds(const timeval& t) {
    return t.tv_sec + t.tv_usec / 1e6;
}

// The processor time the process has taken so far, or 0 when there is none to read.
double processSeconds(pid_t pid) {
    if (pid <= 0)
        return 0;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // The fields after the command's name, which is in parentheses and may hold blanks.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

pid_t displayServer() {
    const char* pid = std::getenv("REELVISTA_BENCH_DISPLAY_PID");
    return pid ? pid_t(std::atoi(pid)) : 0;
}

// Runs a command to its end; wall time and the processor time of it and its threads.
Run runChild(std::vector<std::string> arguments) {
    QElapsedTimer clock;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        std::exit(1);
    clock.start();
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    const double displayBefore = processSeconds(displayServer());
    std::string output;
    char buffer[256];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, n);
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Run run;
    run.wallMs = clock.nsecsElapsed() / 1e6;
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.displaySeconds = processSeconds(displayServer()) - displayBefore;
    const auto at = output.find("PLAYING ");
    if (at != std::string::npos)
        run.playingMs = std::atof(output.c_str() + at + 8);
    const auto painted = output.find("PAINTED ");
    if (painted != std::string::npos)
        run.painted = std::atof(output.c_str() + painted + 8);
    const auto shown = output.find("SHOWN ");
    int width = 0;
    int height = 0;
    if (shown != std::string::npos &&
        std::sscanf(output.c_str() + shown + 6, "%dx%d", &width, &height) == 2)
        run.shown = QSize(width, height);
    return run;
}

struct Clip {
    double seconds = 0;
    double picturesPerSecond = 0;
    int pictures = 0;
    int width = 0;
    int height = 0;
};

// The clip's picture and its length, and its pictures counted by decoding it once.
Clip examine(const char* path) {
    gst_init(nullptr, nullptr);
    const reelvista::ElementPtr playbin =
        reelvista::adoptFloating(gst_element_factory_make("playbin", nullptr));
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    g_object_set(sink, "sync", FALSE, nullptr);
    GstElement* audio = gst_element_factory_make("fakesink", nullptr);
    g_object_set(audio, "sync", FALSE, nullptr);
    gchar* uri = gst_filename_to_uri(path, nullptr);
    g_object_set(playbin.get(), "uri", uri, "video-sink", sink, "audio-sink", audio, nullptr);
    g_free(uri);
    Clip clip;
    const reelvista::PadPtr input(gst_element_get_static_pad(sink, "sink"));
    gst_pad_add_probe(
        input.get(), GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad*, GstPadProbeInfo*, gpointer counted) {
            ++*static_cast<int*>(counted);
            return GST_PAD_PROBE_OK;
        },
        &clip.pictures, nullptr);
    gst_element_set_state(playbin.get(), GST_STATE_PAUSED);
    gst_element_get_state(playbin.get(), nullptr, nullptr, 30 * GST_SECOND);
    gint64 duration = 0;
    gst_element_query_duration(playbin.get(), GST_FORMAT_TIME, &duration);
    clip.seconds = double(duration) / 1e9;
    if (const reelvista::CapsPtr caps{gst_pad_get_current_caps(input.get())}) {
        const GstStructure* picture = gst_caps_get_structure(caps.get(), 0);
        int numerator = 0;
        int denominator = 1;
        if (gst_structure_get_fraction(picture, "framerate", &numerator, &denominator) &&
            denominator > 0)
            clip.picturesPerSecond = double(numerator) / denominator;
        gst_structure_get_int(picture, "width", &clip.width);
        gst_structure_get_int(picture, "height", &clip.height);
    }
    gst_element_set_state(playbin.get(), GST_STATE_PLAYING);
    const reelvista::BusPtr bus(gst_element_get_bus(playbin.get()));
    const reelvista::MessagePtr end(gst_bus_timed_pop_filtered(
        bus.get(), 120 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
    gst_element_set_state(playbin.get(), GST_STATE_NULL);
    return clip;
}

// The child: the real program on the clip, which quits when the list has run out; in full
// screen from the moment it plays, when asked.
int playOnce(int argc, char** argv, bool fullScreen) {
    QElapsedTimer clock;
    clock.start();
    return reelvista::runApplication(argc, argv, [&clock, fullScreen](TForm_Main& window) {
        auto* watch = new QTimer(&window);
        auto reported = std::make_shared<bool>(false);
        QObject::connect(
            watch, &QTimer::timeout, &window, [watch, &window, &clock, reported, fullScreen] {
                GstElement* pipeline =
                    window.findChild<reelvista::playback::GstMediaGraph*>("MsPlayer1")->pipeline();
                GstState state = GST_STATE_NULL;
                if (pipeline)
                    gst_element_get_state(pipeline, &state, nullptr, 0);
                if (!*reported && state == GST_STATE_PLAYING) {
                    *reported = true;
                    watch->setInterval(100);  // only the end is left to see
                    std::printf("PLAYING %.1f\n", clock.nsecsElapsed() / 1e6);
                    std::fflush(stdout);
                    if (fullScreen)
                        if (auto* command =
                                window.findChild<QAction*>(QStringLiteral("Menu_Fullscr")))
                            command->trigger();
                }
                if (*reported && window.findChild<reelvista::app::Player*>()->Stopped()) {
                    const auto* video = window.findChild<reelvista::playback::VideoWindow*>(
                        QStringLiteral("VideoBox"));
                    std::printf(
                        "PAINTED %llu\n",
                        video ? static_cast<unsigned long long>(video->paintedFrames()) : 0ULL);
                    const QSize shown = video ? video->lastPictureRect().size() : QSize();
                    std::printf("SHOWN %dx%d\n", shown.width(), shown.height());
                    std::fflush(stdout);
                    QCoreApplication::quit();
                }
            });
        watch->start(1);
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--play-once") {
        const bool fullScreen = argc >= 4 && std::string(argv[3]) == "--full-screen";
        std::vector<char*> childArgs{argv[0], argv[2]};
        int childArgc = 2;
        return playOnce(childArgc, childArgs.data(), fullScreen);
    }
    std::vector<const char*> clips;
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            clips.push_back(argv[i]);
    }
    if (clips.empty()) {
        std::fprintf(stderr, "usage: bench_player CLIP [CLIP...] [--runs N]\n");
        return 2;
    }
    const bool display = displayServer() > 0;
    for (const char* path : clips) {
        const Clip clip = examine(path);
        const double pictures = clip.pictures;
        std::printf("clip %s: %dx%d, %.2f s, %d pictures at %.2f a second, %d runs\n", path,
                    clip.width, clip.height, clip.seconds, clip.pictures, clip.picturesPerSecond,
                    runs);
        std::vector<double> ownStart, refStart, ownCpu, refCpu, scaledCpu, fullCpu;
        std::vector<double> ownDisplay, refDisplay, scaledDisplay, fullDisplay;
        double worstDropped = 0;
        QSize shown;
        QSize shownFull;
        for (int i = 0; i < runs; ++i) {
            const Run own = runChild({argv[0], "--play-once", path});
            const Run full = runChild({argv[0], "--play-once", path, "--full-screen"});
            shownFull = full.shown;
            const Run ref = runChild(
                {"gst-play-1.0", "-q", "--no-interactive", "--videosink=ximagesink", path});
            shown = own.shown;
            const std::string scaledSink =
                QStringLiteral(
                    "--videosink=videoconvertscale ! video/x-raw,width=%1,height=%2 ! "
                    "ximagesink")
                    .arg(shown.width())
                    .arg(shown.height())
                    .toStdString();
            const Run scaled =
                shown.isEmpty()
                    ? Run{}
                    : runChild({"gst-play-1.0", "-q", "--no-interactive", scaledSink, path});
            ownStart.push_back(own.playingMs - kFixedWaitsMs);
            refStart.push_back(ref.wallMs - clip.seconds * 1000);
            ownCpu.push_back(own.cpuSeconds);
            refCpu.push_back(ref.cpuSeconds);
            scaledCpu.push_back(scaled.cpuSeconds);
            fullCpu.push_back(full.cpuSeconds);
            fullDisplay.push_back(full.cpuSeconds + full.displaySeconds);
            ownDisplay.push_back(own.cpuSeconds + own.displaySeconds);
            refDisplay.push_back(ref.cpuSeconds + ref.displaySeconds);
            scaledDisplay.push_back(scaled.cpuSeconds + scaled.displaySeconds);
            worstDropped =
                std::max({worstDropped, pictures - own.painted, pictures - full.painted});
        }
        using reelvista::bench::median;
        const auto ratio = [](double own, double ref) { return ref > 0 ? own / ref : 0.0; };
        std::printf(
            "  start to PLAYING (ms, fixed waits removed, median): reelvista %.0f  gst-play-1.0 "
            "%.0f"
            "  (goal: no slower)\n",
            median(ownStart), median(refStart));
        std::printf(
            "  CPU seconds to play to the end (median): reelvista %.2f  gst-play-1.0 %.2f  ratio "
            "%.3f  (goal: at most 1.05)\n",
            median(ownCpu), median(refCpu), ratio(median(ownCpu), median(refCpu)));
        std::printf("    against gst-play-1.0 scaling to the same %dx%d: %.2f  ratio %.3f\n",
                    shown.width(), shown.height(), median(scaledCpu),
                    ratio(median(ownCpu), median(scaledCpu)));
        const bool ownSize = shownFull == QSize(clip.width, clip.height);
        std::printf("    in full screen (%dx%d%s): %.2f  ratio %.3f\n", shownFull.width(),
                    shownFull.height(),
                    ownSize ? ", the picture at its own size as gst-play shows it" : "",
                    median(fullCpu), ratio(median(fullCpu), median(refCpu)));
        if (display) {
            std::printf(
                "    with the X server's CPU: reelvista %.2f  gst-play-1.0 %.2f  ratio %.3f;"
                "  scaling to the same size %.2f  ratio %.3f;  full screen %.2f  ratio %.3f\n",
                median(ownDisplay), median(refDisplay),
                ratio(median(ownDisplay), median(refDisplay)), median(scaledDisplay),
                ratio(median(ownDisplay), median(scaledDisplay)), median(fullDisplay),
                ratio(median(fullDisplay), median(refDisplay)));
        }
        std::printf("  pictures dropped, worst run: %.0f of %.0f (%.1f %%)  (goal: none)\n",
                    std::max(0.0, worstDropped), pictures,
                    pictures > 0 ? 100.0 * std::max(0.0, worstDropped) / pictures : 0.0);
    }
    return 0;
}

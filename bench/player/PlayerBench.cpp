// Start-up and decoding cost of the player against gst-play-1.0 on the same files.
//
//   bench_player CLIP [CLIP...] [--runs N]
//
// Start-up: time from the program's start until its first item's pipeline is PLAYING, less
// the fixed waits before the first item (500 ms command line, 50 ms switch, 800 ms tear-down
// pause); gst-play-1.0's figure is its whole run less the clip's length. CPU: seconds of
// processor time to play the clip to its end, this program in a child process each time.
// Pictures: the clip's pictures against those the window painted; the difference is what was
// dropped on the way (late decoding, a late sink, a late window).
// Run it where both can show video (for example under xvfb-run).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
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
#include "playback/GstMediaGraph.h"
#include "playback/VideoWindow.h"

namespace {

constexpr double kFixedWaitsMs = 500 + 50 + 800;

struct Run {
    double wallMs = 0;
    double cpuSeconds = 0;
    double playingMs = -1;  // reported by the child for the program's own runs
    double painted = -1;    // likewise: the pictures its window painted
};

double seconds(const timeval& t) {
    return t.tv_sec + t.tv_usec / 1e6;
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
    const auto at = output.find("PLAYING ");
    if (at != std::string::npos)
        run.playingMs = std::atof(output.c_str() + at + 8);
    const auto painted = output.find("PAINTED ");
    if (painted != std::string::npos)
        run.painted = std::atof(output.c_str() + painted + 8);
    return run;
}

struct Clip {
    double seconds = 0;
    double picturesPerSecond = 0;
    int width = 0;
    int height = 0;
};

Clip examine(const char* path) {
    gst_init(nullptr, nullptr);
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    gchar* uri = gst_filename_to_uri(path, nullptr);
    g_object_set(playbin, "uri", uri, "video-sink", sink, "audio-sink",
                 gst_element_factory_make("fakesink", nullptr), nullptr);
    g_free(uri);
    gst_element_set_state(playbin, GST_STATE_PAUSED);
    gst_element_get_state(playbin, nullptr, nullptr, 30 * GST_SECOND);
    Clip clip;
    gint64 duration = 0;
    gst_element_query_duration(playbin, GST_FORMAT_TIME, &duration);
    clip.seconds = duration / 1e9;
    if (GstPad* pad = gst_element_get_static_pad(sink, "sink")) {
        if (GstCaps* caps = gst_pad_get_current_caps(pad)) {
            const GstStructure* picture = gst_caps_get_structure(caps, 0);
            int numerator = 0;
            int denominator = 1;
            if (gst_structure_get_fraction(picture, "framerate", &numerator, &denominator) &&
                denominator > 0)
                clip.picturesPerSecond = double(numerator) / denominator;
            gst_structure_get_int(picture, "width", &clip.width);
            gst_structure_get_int(picture, "height", &clip.height);
            gst_caps_unref(caps);
        }
        gst_object_unref(pad);
    }
    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(playbin);
    return clip;
}

// The child: the real program on the clip, which quits when the list has run out.
int playOnce(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    return reelvista::runApplication(argc, argv, [&clock](TForm_Main& window) {
        auto* watch = new QTimer(&window);
        auto reported = std::make_shared<bool>(false);
        QObject::connect(watch, &QTimer::timeout, &window, [watch, &window, &clock, reported] {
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
            }
            if (*reported && window.findChild<reelvista::app::Player*>()->Stopped()) {
                const auto* video =
                    window.findChild<reelvista::playback::VideoWindow*>(QStringLiteral("VideoBox"));
                std::printf("PAINTED %llu\n",
                            video ? static_cast<unsigned long long>(video->paintedFrames()) : 0ULL);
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
        std::vector<char*> childArgs{argv[0], argv[2]};
        int childArgc = 2;
        return playOnce(childArgc, childArgs.data());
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
    for (const char* path : clips) {
        const Clip clip = examine(path);
        const double pictures = clip.seconds * clip.picturesPerSecond;
        std::printf("clip %s: %dx%d, %.2f s at %.2f pictures a second, %d runs\n", path, clip.width,
                    clip.height, clip.seconds, clip.picturesPerSecond, runs);
        double ownStart = 0, ownCpu = 0, refStart = 0, refCpu = 0, worstDropped = 0;
        for (int i = 0; i < runs; ++i) {
            const Run own = runChild({argv[0], "--play-once", path});
            const Run ref = runChild(
                {"gst-play-1.0", "-q", "--no-interactive", "--videosink=ximagesink", path});
            ownStart += own.playingMs - kFixedWaitsMs;
            ownCpu += own.cpuSeconds;
            refStart += ref.wallMs - clip.seconds * 1000;
            refCpu += ref.cpuSeconds;
            worstDropped = std::max(worstDropped, pictures - own.painted);
        }
        ownStart /= runs;
        ownCpu /= runs;
        refStart /= runs;
        refCpu /= runs;
        std::printf(
            "  start to PLAYING (ms, fixed waits removed): reelvista %.0f  gst-play-1.0 %.0f"
            "  (goal: no slower)\n",
            ownStart, refStart);
        std::printf(
            "  CPU seconds to play to the end: reelvista %.2f  gst-play-1.0 %.2f  ratio %.3f"
            "  (goal: at most 1.05)\n",
            ownCpu, refCpu, refCpu > 0 ? ownCpu / refCpu : 0.0);
        std::printf("  pictures dropped, worst run: %.0f of %.0f (%.1f %%)  (goal: none)\n",
                    std::max(0.0, worstDropped), pictures,
                    pictures > 0 ? 100.0 * std::max(0.0, worstDropped) / pictures : 0.0);
    }
    return 0;
}

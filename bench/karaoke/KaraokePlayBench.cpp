// Playing an MP3+G song on the real graph, each figure against a reference measured in the
// same run:
//   - CPU: 20 s of a 4-minute MP3+G song against 20 s of its MP3 alone, both with the same
//     video output (goal: at most 1.3 times);
//   - sync: how late each change of the CD+G picture reaches the video output against its
//     packet's time on the sound's clock, at normal speed, after a seek, at 0.5× and 2×
//     (goal: within 40 ms); the reference is the same lateness of the sound itself, the
//     position the graph reports against the time played since the last seek;
//   - seek: from a seek to 3:00 while the song plays until the picture of 3:00 is shown
//     (goal: at most 100 ms), against a seek of the MP3 alone until its position answers.
//
//   bench_karaoke_play
//
// The song's screens change colour every half second through seven colours, so each
// picture tells the time of the song it belongs to.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gst/gst.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "playback/GstMediaGraph.h"
#include "playback/VideoOutput.h"
#include "tests/karaoke/KaraokeSongs.h"

using namespace reelvista;
using namespace reelvista::playback;
using reelvista::test::CdgWriter;

namespace {

constexpr int kSongSeconds = 240;
constexpr qint64 kStepMs = 500;

QByteArray colourClockSong() {
    CdgWriter writer;
    test::withTestColours(writer);
    for (int step = 0; step < kSongSeconds * 1000 / kStepMs; ++step)
        test::until(writer, double(step) * kStepMs / 1000).memoryPreset(test::kRed + step % 7);
    test::until(writer, kSongSeconds);
    return writer.bytes();
}

int colourIndexOf(QRgb shown) {
    static constexpr QRgb kColours[] = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                        0xFFFFFFFF, 0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF};
    for (int index = 0; index < 8; ++index)
        if ((shown | 0xFF000000) == kColours[index])
            return index;
    return -1;
}

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void spin(std::chrono::milliseconds duration) {
    bench::waitFor([] { return false; }, int(duration.count()));
}

bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    return bench::waitFor(done, int(limit.count()));
}

ElementPtr realTimeAudioSink() {
    auto sink = adoptFloating(gst_element_factory_make("fakesink", nullptr));
    g_object_set(sink.get(), "sync", TRUE, nullptr);
    return sink;
}

// One graph with the video output the window uses.
struct Player {
    VideoOutput output{VideoOutputKind::Window};
    GstMediaGraph graph{GraphSinks{[this] { return output.makeSink(); }, realTimeAudioSink}};

    bool start(const QString& path) {
        bool rendered = false;
        bool finished = false;
        QObject::connect(&graph, &MediaGraph::renderFinished, [&](bool ok) {
            rendered = ok;
            finished = true;
        });
        graph.renderFile(path);
        if (!spinUntil([&] { return finished; }, std::chrono::seconds(20)) || !rendered)
            return false;
        graph.play();
        return spinUntil([&] { return graph.pendingCommands() == 0; }, std::chrono::seconds(10));
    }
};

double cpuOfPlaying(const QString& path, std::chrono::milliseconds duration) {
    Player player;
    if (!player.start(path))
        return -1;
    spin(std::chrono::milliseconds(500));
    const double before = processCpuSeconds();
    spin(duration);
    return processCpuSeconds() - before;
}

struct Lateness {
    std::vector<double> pictures;  // ms after its packet's time on the sound's clock
    int early = 0;                 // pictures shown before the sound reached their change
};

// Watches the pictures for a while: each new colour is a change whose song time is known;
// how far the sound's clock has gone past it when the picture arrives is its lateness.
Lateness watchChanges(Player& player, std::chrono::milliseconds duration) {
    Lateness lateness;
    quint64 seen = player.output.framesDelivered();
    int lastColour = -1;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < duration.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (player.output.framesDelivered() == seen) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        seen = player.output.framesDelivered();
        const qint64 position = player.graph.positionMs();
        const QImage picture = player.output.takeFrame().image;
        if (picture.isNull())
            continue;
        const int colour = colourIndexOf(picture.pixel(150, 100));
        if (colour < 0 || colour == lastColour)
            continue;
        const bool first = lastColour < 0;
        lastColour = colour;
        if (first)
            continue;  // the picture the seek or the start prerolled
        // The change at or before the position that shows this colour.
        const qint64 changeMs = (position / kStepMs) * kStepMs;
        if (test::colourClockAt(changeMs) != colour) {
            ++lateness.early;
            continue;
        }
        lateness.pictures.push_back(double(position - changeMs));
    }
    return lateness;
}

double worst(const std::vector<double>& values) {
    return values.empty() ? -1 : *std::max_element(values.begin(), values.end());
}

// How far the graph's position runs behind or ahead of the time played since a seek.
double positionDrift(Player& player, std::chrono::milliseconds duration, double rate) {
    const qint64 start = player.graph.positionMs();
    QElapsedTimer clock;
    clock.start();
    spin(duration);
    return double(player.graph.positionMs() - start) - double(clock.elapsed()) * rate;
}

// Five seeks to the target while playing, each from somewhere else: how long each took until
// it arrived, -1 for one that never did.
std::vector<double> seekTimes(Player& player, qint64 targetMs,
                              const std::function<bool()>& arrived) {
    std::vector<double> times;
    for (int round = 0; round < 5; ++round) {
        player.graph.seek((30000 + round * 5000) * 10'000);
        spin(std::chrono::milliseconds(600));
        QElapsedTimer clock;
        clock.start();
        player.graph.seek(targetMs * 10'000);
        times.push_back(spinUntil(arrived, std::chrono::seconds(5)) ? double(clock.elapsed()) : -1);
    }
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    gst_init(&argc, &argv);
    QGuiApplication application(argc, argv);

    QTemporaryDir folder;
    const QString sound = folder.filePath(QStringLiteral("song.mp3"));
    const QString graphics = folder.filePath(QStringLiteral("song.cdg"));
    {
        QFile file(graphics);
        if (!file.open(QIODevice::WriteOnly) || file.write(colourClockSong()) < 0)
            return 1;
    }
    QProcess encoder;
    encoder.start(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
         QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(kSongSeconds),
         QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-b:a"), QStringLiteral("128k"),
         sound});
    if (!encoder.waitForFinished(120000) || encoder.exitCode() != 0) {
        std::fprintf(stderr, "bench_karaoke_play: ffmpeg could not make the song's MP3\n");
        return 1;
    }

    // CPU.
    constexpr auto kPlayed = std::chrono::seconds(20);
    const double songCpu = cpuOfPlaying(graphics, kPlayed);
    const double soundCpu = cpuOfPlaying(sound, kPlayed);
    std::printf(
        "CPU, %lld s played: MP3+G song %.3f s, its MP3 alone %.3f s: %.2f× "
        "(goal ≤ 1.3×)\n",
        static_cast<long long>(kPlayed.count()), songCpu, soundCpu,
        soundCpu > 0 ? songCpu / soundCpu : -1.0);

    // Sync at each speed, after a seek.
    Player player;
    if (!player.start(graphics)) {
        std::fprintf(stderr, "bench_karaoke_play: the song did not start\n");
        return 1;
    }
    struct Case {
        const char* name;
        qint64 seekMs;
        double rate;
    };
    for (const Case& step : {Case{"normal speed", -1, 1.0}, Case{"after a seek", 60000, 1.0},
                             Case{"0.5×", 90000, 0.5}, Case{"2×", 120000, 2.0}}) {
        if (step.seekMs >= 0)
            player.graph.seek(step.seekMs * 10'000);
        player.graph.setRate(step.rate);
        spinUntil([&] { return player.graph.pendingCommands() == 0; }, std::chrono::seconds(5));
        const Lateness seen = watchChanges(player, std::chrono::seconds(6));
        const double drift = positionDrift(player, std::chrono::seconds(2), step.rate);
        std::printf(
            "sync %-13s %2zu changes, picture after its packet: median %.0f ms, worst "
            "%.0f ms, %d shown early (goal ≤ 40, none early); reference: the position "
            "against the time played, %+.0f ms over 2 s\n",
            step.name, seen.pictures.size(), bench::median(seen.pictures), worst(seen.pictures),
            seen.early, drift);
    }
    player.graph.setRate(1.0);

    // Seek to 3:00 while playing, against the MP3 alone.
    constexpr qint64 kTargetMs = 180000;
    const int wanted = test::colourClockAt(kTargetMs);
    const std::vector<double> pictureMs = seekTimes(player, kTargetMs, [&] {
        const QImage picture = player.output.takeFrame().image;
        return !picture.isNull() && colourIndexOf(picture.pixel(150, 100)) == wanted &&
               player.graph.pendingCommands() == 0;
    });
    Player alone;
    std::vector<double> soundMs;
    if (alone.start(sound)) {
        soundMs = seekTimes(alone, kTargetMs, [&] {
            return alone.graph.pendingCommands() == 0 &&
                   std::abs(alone.graph.positionMs() - kTargetMs) < 250;
        });
    }
    std::printf(
        "seek to 3:00 while playing: the picture of 3:00 shown after median %.0f ms, "
        "worst %.0f ms (goal ≤ 100); reference: the MP3 alone answers at 3:00 after "
        "median %.0f ms\n",
        bench::median(pictureMs), worst(pictureMs), bench::median(soundMs));
    return 0;
}

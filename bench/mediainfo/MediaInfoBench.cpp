// Examining a large Matroska file with several audio streams: the sound menus' examination
// and the properties window shown with all its fields, against the `mediainfo` command on the
// same file in the same run.
//
//   bench_mediainfo [FILE] [--runs N] [--gib SIZE]
//
// Without FILE it makes a Matroska file of about SIZE GiB (default 4) in a temporary folder
// by stream-copying a 30 s H.264 clip with three audio streams over and over, and
// deletes it at the end. Times are medians of N runs (default 7), the file in the page cache.
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "dialogs/TFrmMediaInfo.h"
#include "playback/mediainfo/MediaProperties.h"
#include "playback/mediainfo/StreamExamination.h"

namespace {

bool ffmpeg(const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("ffmpeg"),
                  QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"} + arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// A Matroska file of about the given size, like a film: a 30 s clip of 1080p H.264 at 8 Mbit/s
// and three audio streams with languages, repeated by stream copy.
QString makeLargeFile(const QString& folder, double gib) {
    const QString clip = folder + "/clip.mkv";
    const QString sine = QStringLiteral("sine=frequency=%1:sample_rate=48000:duration=30");
    QStringList arguments{"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=24:duration=30"};
    for (const int frequency : {440, 660, 880})
        arguments += QStringList{"-f", "lavfi", "-i", sine.arg(frequency)};
    arguments += QStringLiteral(
                     "-map 0 -map 1 -map 2 -map 3 -c:v libx264 -preset ultrafast -b:v 8M "
                     "-c:a:0 ac3 -c:a:1 aac -c:a:2 aac -ac 2 -metadata:s:a:0 language=chi "
                     "-metadata:s:a:1 language=eng -metadata:s:a:2 language=jpn")
                     .split(QLatin1Char(' '));
    arguments += clip;
    if (!ffmpeg(arguments))
        return {};
    const double clipBytes = static_cast<double>(QFileInfo(clip).size());
    const int loops = std::max(0, static_cast<int>(gib * 1024 * 1024 * 1024 / clipBytes + 0.5) - 1);
    const QString large = folder + "/large movie.mkv";
    if (!ffmpeg(
            {"-stream_loop", QString::number(loops), "-i", clip, "-map", "0", "-c", "copy", large}))
        return {};
    QFile::remove(clip);
    return large;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double timeMs(const std::function<void()>& work) {
    QElapsedTimer clock;
    clock.start();
    work();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QString file;
    int runs = 7;
    double gib = 4;
    const QStringList arguments = app.arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--runs" && i + 1 < arguments.size())
            runs = std::max(1, arguments[++i].toInt());
        else if (arguments[i] == "--gib" && i + 1 < arguments.size())
            gib = arguments[++i].toDouble();
        else
            file = arguments[i];
    }

    QTemporaryDir folder;
    if (file.isEmpty()) {
        if (!folder.isValid()) {
            std::fprintf(stderr, "no temporary folder\n");
            return 1;
        }
        std::printf("making a %.1f GiB Matroska file ...\n", gib);
        std::fflush(stdout);
        QElapsedTimer making;
        making.start();
        file = makeLargeFile(folder.path(), gib);
        if (file.isEmpty()) {
            std::fprintf(stderr, "ffmpeg could not make the file\n");
            return 1;
        }
        std::printf("made in %.0f s\n", making.elapsed() / 1000.0);
    }
    const qint64 bytes = QFileInfo(file).size();
    std::printf("file: %s, %.2f GiB\n", qPrintable(QFileInfo(file).fileName()),
                bytes / 1024.0 / 1024.0 / 1024.0);

    // The first reading of each kind warms the page cache; it is shown, not counted.
    std::vector<double> examine, properties, window, command;
    bool fieldsShown = true;
    QString captions;
    for (int run = 0; run <= runs; ++run) {
        std::vector<double> times;
        times.push_back(timeMs([&] {
            const auto examination = reelvista::mediainfo::examineStreams(file);
            captions = examination.captions[0] + " | " + examination.captions[2];
        }));
        times.push_back(timeMs([&] { reelvista::mediainfo::readMediaProperties(file); }));
        times.push_back(timeMs([&] {
            reelvista::dialogs::TFrmMediaInfo info(file);
            info.show();
            fieldsShown = fieldsShown && !info.Edit1->text().isEmpty() &&
                          !info.Edit4->text().trimmed().isEmpty();
        }));
        times.push_back(timeMs([&] {
            QProcess mediainfo;
            mediainfo.start(QStringLiteral("mediainfo"), {file});
            mediainfo.waitForFinished(-1);
            mediainfo.readAllStandardOutput();
        }));
        if (run == 0) {
            std::printf(
                "first run (ms): examination %.1f, properties %.1f, window %.1f, "
                "mediainfo %.1f\n",
                times[0], times[1], times[2], times[3]);
            continue;
        }
        examine.push_back(times[0]);
        properties.push_back(times[1]);
        window.push_back(times[2]);
        command.push_back(times[3]);
    }

    const double reference = median(command);
    std::printf("captions: %s\n", qPrintable(captions));
    std::printf("window fields filled: %s\n", fieldsShown ? "yes" : "NO");
    std::printf("median of %d runs (ms):\n", runs);
    std::printf("  mediainfo command       %8.1f\n", reference);
    std::printf("  stream examination      %8.1f  (%.2f x the command)\n", median(examine),
                median(examine) / reference);
    std::printf("  properties fields       %8.1f  (%.2f x the command)\n", median(properties),
                median(properties) / reference);
    std::printf("  properties window shown %8.1f  (%.2f x the command)\n", median(window),
                median(window) / reference);
    return fieldsShown ? 0 : 1;
}

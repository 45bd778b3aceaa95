// Any bytes as a media file, a DVD folder's title set or a karaoke file's sound: examining it
// gives the sound items' captions and the properties window's lines in their fixed shapes.
//
// libmediainfo 23.04 can loop without end on a damaged file (a Matroska seek that leads back
// to itself; fuzz/known-hangs/ holds one). The examination therefore runs in a child process
// with a time limit: such an input is reported and kept in REELVISTA_FUZZ_HANGS, and the run
// goes on. A failed check or a crash in the child ends the run as usual. The child's coverage
// does not reach the fuzzer; the library is not instrumented anyway.
#include <fuzzer/FuzzedDataProvider.h>

#include <QCryptographicHash>
#include <QDir>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "playback/mediainfo/MediaProperties.h"
#include "playback/mediainfo/StreamExamination.h"
#include "playback/mediainfo/StreamTexts.h"

using namespace reelvista::mediainfo;
using reelvista::fuzz::printable;
using reelvista::fuzz::scratchFolder;
using reelvista::fuzz::writeFile;

namespace {

// The played name and the file that holds the bytes.
struct Played {
    const char* played;
    const char* written;
};

constexpr Played kNames[] = {
    {"clip.mkv", "clip.mkv"}, {"clip.avi", "clip.avi"},
    {"clip.mpg", "clip.mpg"}, {"clip.ts", "clip.ts"},
    {"clip.mp4", "clip.mp4"}, {"clip.mp3", "clip.mp3"},
    {"clip.wav", "clip.wav"}, {"song.cdg", "song.mp3"},
    {"song.LRC", "song.Mp3"}, {"VIDEO_TS/VIDEO_TS.IFO", "VIDEO_TS/vts_01_1.vob"},
    {"noname", "noname"},
};

void checkAudioText(const QString& text, const QString& head, const AudioStreamText& stream) {
    FUZZ_CHECK(text.startsWith(head + QStringLiteral(": ") + stream.codec + QLatin1Char(' ')), "%s",
               printable(text).constData());
    const bool language = !stream.language.trimmed().isEmpty();
    FUZZ_CHECK(text.endsWith(language ? QStringLiteral(" [") + stream.language + QLatin1Char(']')
                                      : QStringLiteral("ch ") + stream.bitRate),
               "%s", printable(text).constData());
}

constexpr unsigned kExaminationSeconds = 5;

void examineAndCheck(const QString& played) {
    const StreamExamination examination = examineStreams(played);
    FUZZ_CHECK(examination.examined, "%s not examined", printable(played).constData());
    FUZZ_CHECK(examination.audioCount >= 0, "audio count %d", examination.audioCount);
    for (int i = 0; i < kSoundItemCount; ++i) {
        const QString& caption = examination.captions[std::size_t(i)];
        FUZZ_CHECK(caption.isEmpty() == (i >= examination.audioCount), "caption %d: %s", i + 1,
                   printable(caption).constData());
        if (!caption.isEmpty())
            FUZZ_CHECK(caption.startsWith(QLatin1Char('#') + QString::number(i + 1) +
                                          QStringLiteral(": ")),
                       "caption %d: %s", i + 1, printable(caption).constData());
    }

    const MediaProperties properties = readMediaProperties(played);
    FUZZ_CHECK(properties.examined && properties.file == examination.file,
               "properties read %s, streams %s", printable(properties.file).constData(),
               printable(examination.file).constData());
    FUZZ_CHECK(properties.streams.size() == 1 + examination.audioCount,
               "%lld lines for %d audio streams", static_cast<long long>(properties.streams.size()),
               examination.audioCount);
    FUZZ_CHECK(properties.streams.first().startsWith(QStringLiteral("Video: ")), "%s",
               printable(properties.streams.first()).constData());
    for (int i = 1; i < properties.streams.size(); ++i)
        FUZZ_CHECK(properties.streams[i].startsWith(QStringLiteral("Audio #") + QString::number(i) +
                                                    QStringLiteral(": ")),
                   "%s", printable(properties.streams[i]).constData());
}

void keepHang(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray name =
        "hang-" + QCryptographicHash::hash(input, QCryptographicHash::Sha1).toHex();
    const QByteArray folder = qgetenv("REELVISTA_FUZZ_HANGS");
    if (!folder.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(folder));
        reelvista::fuzz::writeFile(QString::fromLocal8Bit(folder + '/' + name), input);
    }
    std::fprintf(stderr, "examination did not end within %u s: %s kept in %s\n",
                 kExaminationSeconds, name.constData(),
                 folder.isEmpty() ? "(no REELVISTA_FUZZ_HANGS)" : folder.constData());
}

// A child process that examines one played path after another: the examination runs there
// with a time limit, and a child that overran it is killed and replaced.
class Examiner {
  public:
    // False when the examination did not end in time.
    bool examine(const QString& played) {
        if (pid_ < 0)
            startChild();
        const QByteArray path = played.toUtf8() + '\n';
        FUZZ_CHECK(::write(toChild_, path.constData(), std::size_t(path.size())) == path.size(),
                   "cannot reach the examining child");
        pollfd answer{fromChild_, POLLIN, 0};
        int ready = 0;
        do {
            ready = ::poll(&answer, 1, int(kExaminationSeconds * 1000));
        } while (ready < 0 && errno == EINTR);
        if (ready == 0) {
            stopChild(SIGKILL);
            return false;
        }
        char done = 0;
        if (::read(fromChild_, &done, 1) == 1)
            return true;
        const int status = stopChild(0);
        FUZZ_CHECK(false, "the examination failed (child status %d), see above", status);
        return false;
    }

  private:
    void startChild() {
        int request[2];
        int reply[2];
        FUZZ_CHECK(::pipe(request) == 0 && ::pipe(reply) == 0, "no pipes");
        std::fflush(nullptr);
        pid_ = ::fork();
        FUZZ_CHECK(pid_ >= 0, "cannot fork");
        if (pid_ == 0) {
            ::close(request[1]);
            ::close(reply[0]);
            // The fuzzer's handlers belong to the parent: a failed check here just ends the
            // child, and the parent reports it with the input.
            for (int signal : {SIGABRT, SIGALRM, SIGINT, SIGTERM, SIGUSR1, SIGUSR2})
                std::signal(signal, SIG_DFL);
            serve(request[0], reply[1]);
        }
        ::close(request[0]);
        ::close(reply[1]);
        toChild_ = request[1];
        fromChild_ = reply[0];
    }

    [[noreturn]] static void serve(int requests, int replies) {
        QByteArray line;
        char c = 0;
        while (::read(requests, &c, 1) == 1) {
            if (c != '\n') {
                line += c;
                continue;
            }
            examineAndCheck(QString::fromUtf8(line));
            line.clear();
            if (::write(replies, "k", 1) != 1)
                break;
        }
        ::_exit(0);
    }

    int stopChild(int signal) {
        if (signal)
            ::kill(pid_, signal);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        ::close(toChild_);
        ::close(fromChild_);
        pid_ = -1;
        return status;
    }

    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);

    // The caption shapes for any values the library may answer.
    AudioStreamText stream;
    for (QString* value :
         {&stream.codec, &stream.samplingRate, &stream.channels, &stream.bitRate, &stream.language})
        *value = QString::fromStdString(input.ConsumeRandomLengthString(12));
    const int index = input.ConsumeIntegralInRange(0, 100);
    checkAudioText(streamCaption(index, stream), QLatin1Char('#') + QString::number(index + 1),
                   stream);
    checkAudioText(audioLine(index, stream), QStringLiteral("Audio #") + QString::number(index + 1),
                   stream);

    // The bytes as a file the player plays.
    const Played& names = input.PickValueInArray(kNames);
    const QString folder = scratchFolder() + QStringLiteral("media/");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder + QStringLiteral("VIDEO_TS"));
    writeFile(folder + QLatin1String(names.written),
              QByteArray::fromStdString(input.ConsumeRemainingBytesAsString()));
    const QString played = folder + QLatin1String(names.played);

    static Examiner examiner;
    if (!examiner.examine(played))
        keepHang(data, size);
    return 0;
}

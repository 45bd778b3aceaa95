// The first instance under load, as the real program: a hundred second starts, a client that
// connects and says nothing, and clients that stream a gigabyte at it. Every hand-over of a
// normal second start must still arrive, and the first instance must let go of the others.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <thread>

#include "platform/CopyDataRecord.h"
#include "tests/app/ProbeProcesses.h"
#include "tests/support/TestSupport.h"

using reelvista::test::waitUntil;

namespace {

constexpr int kStarts = 100;
constexpr long long kGigabyte = 1LL << 30;

QString loadPath(int i) {
    return QStringLiteral("/films/load/%1.mkv").arg(i, 3, 10, QLatin1Char('0'));
}

QByteArray recordMessage(const QString& text) {
    const auto record = reelvista::platform::makeCopyDataRecord(text);
    QByteArray message(1, 'C');
    uchar header[8];
    qToLittleEndian<quint32>(record.dwData, header);
    qToLittleEndian<quint32>(record.cbData(), header + 4);
    message.append(reinterpret_cast<const char*>(header), 8);
    return message + record.data;
}

// A client that connects and writes a head, then the chunk over and over, up to a total or
// until the first instance closes the connection or the test stops it.
class StreamingClient {
  public:
    StreamingClient(const QString& socketPath, QByteArray head, QByteArray chunk, long long total)
        : path_(QFile::encodeName(socketPath)),
          head_(std::move(head)),
          chunk_(std::move(chunk)),
          total_(total) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.constData(), sizeof address.sun_path - 1);
        connected_ =
            fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        // A short send timeout lets the writer see the stop request while the reader lags.
        const timeval timeout{0, 200 * 1000};
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    }
    ~StreamingClient() {
        stop();
        if (fd_ >= 0)
            ::close(fd_);
    }
    StreamingClient(const StreamingClient&) = delete;
    StreamingClient& operator=(const StreamingClient&) = delete;

    bool connected() const { return connected_; }

    void start() {
        writer_ = std::thread([this] { write(); });
    }
    void stop() {
        stopRequested_ = true;
        if (writer_.joinable())
            writer_.join();
    }

    // The first instance has closed the connection (or reset it): nothing more can come.
    bool closedByPeer() const {
        pollfd watched{fd_, POLLIN | POLLRDHUP, 0};
        if (::poll(&watched, 1, 0) <= 0)
            return false;
        if (watched.revents & (POLLHUP | POLLRDHUP | POLLERR))
            return true;
        char byte = 0;
        return ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    }

    long long sent() const { return sent_; }
    bool finished() const { return finished_; }
    // The first instance closed the connection before the client was done.
    bool cutOff() const { return finished_ && cutOff_; }

  private:
    bool send(const QByteArray& bytes) {
        qsizetype at = 0;
        while (at < bytes.size()) {
            if (stopRequested_)
                return false;
            const ssize_t n = ::send(fd_, bytes.constData() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue;
            if (n <= 0) {
                cutOff_ = true;
                return false;
            }
            at += n;
            sent_ += n;
        }
        return true;
    }

    void write() {
        if (send(head_)) {
            while (sent_ < total_ && send(chunk_)) {
            }
        }
        finished_ = true;
    }

    QByteArray path_;
    QByteArray head_;
    QByteArray chunk_;
    long long total_;
    int fd_ = -1;
    bool connected_ = false;
    std::thread writer_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<long long> sent_{0};
    std::atomic<bool> finished_{false};
    std::atomic<bool> cutOff_{false};
};

class SingleInstanceLoad : public reelvista::test::ProbeProcesses {
  protected:
    // Its standard output is kept for reading; a second start's output is not needed.
    QProcess* start(const QStringList& arguments, bool readOutput = false) {
        StartOptions options;
        options.readOutput = readOutput;
        return ProbeProcesses::start(arguments, options);
    }

    // Starts the first instance, waits for its empty list and notes its open files. Its
    // output is read all along: a full pipe would stop it.
    void startFirst() {
        first_ = start({}, true);
        ASSERT_TRUE(waitForOutput("ROWS 0:"));
        ASSERT_TRUE(QFileInfo::exists(socketPath()));
        // Taken once the start's own files (the library, caches, the desktop bus) have
        // settled, so that a file closed later does not hide one kept open.
        ASSERT_TRUE(waitUntil([&] {
            const int before = openFiles();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            openFilesAtStart_ = openFiles();
            return openFilesAtStart_ == before;
        }));
    }

    int openFiles() const {
        return static_cast<int>(
            QDir(QStringLiteral("/proc/%1/fd").arg(first_->processId()))
                .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                .size());
    }

    bool waitForOutput(const QString& expected,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return waitUntil(
            [&] {
                output_ += QString::fromUtf8(first_->readAllStandardOutput());
                return output_.contains(expected);
            },
            timeout);
    }

    // The play list the first instance reported last.
    QStringList rows() {
        output_ += QString::fromUtf8(first_->readAllStandardOutput());
        const qsizetype line = output_.lastIndexOf(QStringLiteral("ROWS "));
        if (line < 0)
            return {};
        const QString text = output_.mid(line).section(QLatin1Char('\n'), 0, 0);
        const QString paths = text.section(QLatin1Char(':'), 1);
        return paths.isEmpty() ? QStringList() : paths.split(QLatin1Char('|'));
    }

    // A normal second start; true when it ended well and its file arrived.
    bool handOver(const QString& path, qint64* milliseconds = nullptr) {
        QElapsedTimer clock;
        clock.start();
        QProcess* second = start({path});
        const bool ended = finishedWell(second, 10000);
        if (milliseconds)
            *milliseconds = clock.elapsed();
        return ended && waitUntil([&] { return rows().contains(path); });
    }

    QProcess* first_ = nullptr;
    QString output_;
    int openFilesAtStart_ = 0;
};

TEST_F(SingleInstanceLoad, HundredStartsOneAfterAnotherArriveInOrder) {
    ASSERT_NO_FATAL_FAILURE(startFirst());
    QStringList expected;
    for (int i = 0; i < kStarts; ++i) {
        expected << loadPath(i);
        QProcess* second = start({loadPath(i)});
        ASSERT_TRUE(finishedWell(second, 10000)) << "start " << i;
        // The start ends once its file is handled, so the row is there already.
        ASSERT_TRUE(waitUntil([&] { return rows().size() == i + 1; }))
            << "start " << i << ": " << rows().size() << " rows";
    }
    ASSERT_TRUE(waitForOutput(QStringLiteral("ROWS %1:").arg(kStarts)));
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(first_->state(), QProcess::Running);
}

// Starts that overlap race each other to the socket, so their order is the order in which
// they connect, not the one in which they were started: every file must arrive once. A new
// start begins as soon as fewer than kOverlapping run (all hundred at once would be a test of
// the machine's memory under the sanitizers).
TEST_F(SingleInstanceLoad, HundredOverlappingStartsAllArriveOnce) {
    ASSERT_NO_FATAL_FAILURE(startFirst());
    constexpr int kOverlapping = 16;
    std::vector<QProcess*> seconds;
    QStringList expected;
    const auto running = [&] {
        rows();
        return std::count_if(seconds.begin(), seconds.end(), [](QProcess* process) {
            return process->state() != QProcess::NotRunning;
        });
    };
    for (int i = 0; i < kStarts; ++i) {
        ASSERT_TRUE(waitUntil([&] { return running() < kOverlapping; }, std::chrono::seconds(60)));
        expected << loadPath(i);
        seconds.push_back(start({loadPath(i)}));
    }
    ASSERT_TRUE(waitUntil([&] { return running() == 0; }, std::chrono::seconds(60)));
    for (int i = 0; i < kStarts; ++i)
        EXPECT_TRUE(endedWell(seconds[static_cast<std::size_t>(i)])) << "start " << i;
    ASSERT_TRUE(waitForOutput(QStringLiteral("ROWS %1:").arg(kStarts)))
        << "rows: " << rows().size();

    const QStringList arrived = rows();
    QStringList sorted = arrived;
    sorted.sort();
    EXPECT_EQ(sorted, expected);
    int inPlace = 0;
    for (int i = 0; i < arrived.size(); ++i)
        inPlace += arrived[i] == loadPath(i) ? 1 : 0;
    std::cout << "[ figures  ] " << inPlace << " of " << kStarts
              << " overlapping starts arrived in the order they were started\n";
}

TEST_F(SingleInstanceLoad, SilentClientNeitherStallsHandOverNorStaysOpen) {
    ASSERT_NO_FATAL_FAILURE(startFirst());
    StreamingClient silent(socketPath(), {}, {}, 0);
    ASSERT_TRUE(silent.connected());

    qint64 milliseconds = 0;
    EXPECT_TRUE(handOver(QStringLiteral("/films/after-silence.mkv"), &milliseconds));
    std::cout << "[ figures  ] hand-over beside a silent client: " << milliseconds << " ms\n";
    EXPECT_EQ(rows(), QStringList{QStringLiteral("/films/after-silence.mkv")});
    // Connections are taken in the order they come, so the silent one was taken before the
    // hand-over's; it is dropped in time, and with it its file.
    EXPECT_TRUE(waitUntil([&] { return silent.closedByPeer(); }, std::chrono::seconds(15)));
    EXPECT_TRUE(waitUntil([&] { return openFiles() <= openFilesAtStart_; }))
        << openFiles() << " open files, " << openFilesAtStart_ << " at start";
}

struct FloodCase {
    const char* name;
    QByteArray head;
    QByteArray chunk;
    // Rows the flood itself may add before the first instance stops listening to it.
    QStringList floodRows;
};

void PrintTo(const FloodCase& c, std::ostream* out) {
    *out << c.name;
}

QByteArray repeatedTo(const QByteArray& unit, qsizetype size) {
    QByteArray chunk;
    while (chunk.size() + unit.size() <= size)
        chunk += unit;
    return chunk;
}

class SingleInstanceFlood : public SingleInstanceLoad,
                            public ::testing::WithParamInterface<FloodCase> {};

TEST_P(SingleInstanceFlood, GigabyteStreamIsCutOffAndHandOverStillArrives) {
    const FloodCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startFirst());
    StreamingClient flood(socketPath(), c.head, c.chunk, kGigabyte);
    ASSERT_TRUE(flood.connected());
    flood.start();
    // The hand-over comes once the flood runs (or has already been refused).
    ASSERT_TRUE(waitUntil([&] { return flood.sent() >= (1 << 20) || flood.finished(); }));

    qint64 milliseconds = 0;
    const QString path = QStringLiteral("/films/during-flood.mkv");
    EXPECT_TRUE(handOver(path, &milliseconds));

    // The first instance closes the flooding connection long before a gigabyte.
    EXPECT_TRUE(waitUntil([&] { return flood.finished(); }, std::chrono::seconds(30)));
    EXPECT_TRUE(flood.cutOff());
    EXPECT_LT(flood.sent(), kGigabyte);
    std::cout << "[ figures  ] " << c.name << ": cut off after " << flood.sent() / 1024
              << " KiB; the hand-over took " << milliseconds << " ms\n";
    flood.stop();

    EXPECT_EQ(rows(), c.floodRows + QStringList{path});
    EXPECT_TRUE(waitUntil([&] { return openFiles() <= openFilesAtStart_; }))
        << openFiles() << " open files, " << openFilesAtStart_ << " at start";
    EXPECT_EQ(first_->state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(
    Floods, SingleInstanceFlood,
    ::testing::Values(FloodCase{"Garbage", {}, QByteArray(64 * 1024, 'Z'), {}},
                      FloodCase{"GigabyteRecord",
                                [] {
                                    QByteArray head(1, 'C');
                                    uchar header[8];
                                    qToLittleEndian<quint32>(0, header);
                                    qToLittleEndian<quint32>(quint32(kGigabyte), header + 4);
                                    return head +
                                           QByteArray(reinterpret_cast<const char*>(header), 8);
                                }(),
                                QByteArray(64 * 1024, '\0'),
                                {}},
                      FloodCase{"Restores", {}, QByteArray(64 * 1024, 'R'), {}},
                      FloodCase{
                          "Records",
                          {},
                          repeatedTo(recordMessage(QStringLiteral("/films/flood.mkv")), 64 * 1024),
                          {QStringLiteral("/films/flood.mkv")}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

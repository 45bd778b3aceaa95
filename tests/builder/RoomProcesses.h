#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <chrono>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/TestSupport.h"

namespace reelvista::test {

// Rooms reading the library, each a process of its own that loads the tree again and again and
// prints a line per reading (see probe/main.cpp).
class ReadingRooms {
  public:
    ReadingRooms(const QString& library, int rooms) {
        for (int i = 0; i < rooms; ++i) {
            auto process = std::make_unique<QProcess>();
            process->start(QStringLiteral(REELVISTA_READER_PROBE), {library, QStringLiteral("0")});
            EXPECT_TRUE(process->waitForStarted());
            rooms_.push_back(std::move(process));
            lines_.emplace_back();
        }
    }
    ~ReadingRooms() { stop(); }

    // Waits until every room has read at least `more` times since now. What the rooms printed
    // while the test did not look (a build it waited for) is taken first: those readings began
    // before now.
    bool readMore(int more) {
        std::vector<qsizetype> before;
        for (std::size_t i = 0; i < rooms_.size(); ++i) {
            while (rooms_[i]->waitForReadyRead(0)) {
            }
            before.push_back(collect(i).size());
        }
        return waitUntil(
            [&] {
                for (std::size_t i = 0; i < rooms_.size(); ++i)
                    if (collect(i).size() < before[i] + more)
                        return false;
                return true;
            },
            std::chrono::seconds(120));
    }

    // Ends the rooms; every reading they made, in no order.
    QStringList stop() {
        QStringList all;
        for (std::size_t i = 0; i < rooms_.size(); ++i) {
            if (rooms_[i]->state() != QProcess::NotRunning) {
                rooms_[i]->kill();
                rooms_[i]->waitForFinished();
            }
            all += collect(i);
        }
        return all;
    }

  private:
    const QStringList& collect(std::size_t i) {
        pending_.resize(rooms_.size());
        pending_[i] += rooms_[i]->readAllStandardOutput();
        qsizetype end;
        while ((end = pending_[i].indexOf('\n')) >= 0) {
            lines_[i] << QString::fromUtf8(pending_[i].left(end));
            pending_[i].remove(0, end + 1);
        }
        return lines_[i];
    }

    std::vector<std::unique_ptr<QProcess>> rooms_;
    std::vector<QStringList> lines_;
    std::vector<QByteArray> pending_;
};

// One reading of the library by a room: "ok MOVIES GENRES DIGEST".
inline QString readLibraryOnce(const QString& library) {
    QProcess process;
    process.start(QStringLiteral(REELVISTA_READER_PROBE), {library, QStringLiteral("1")});
    EXPECT_TRUE(process.waitForFinished(60000));
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The headless build in a process of its own, whose progress the test reads at its own pace: a
// test that stops reading holds the build in the middle of its walk, where it can be killed.
class BuildProcess {
  public:
    explicit BuildProcess(const QStringList& arguments) {
        QList<QByteArray> encoded{QByteArrayLiteral(REELVISTA_BUILD_COMMAND)};
        for (const QString& argument : arguments)
            encoded << QFile::encodeName(argument);
        std::vector<char*> argv;
        for (QByteArray& argument : encoded)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        int progress[2];
        EXPECT_EQ(::pipe2(progress, O_CLOEXEC), 0);
        child_ = ::fork();
        if (child_ == 0) {
            ::dup2(progress[1], STDERR_FILENO);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(progress[1]);
        progress_ = progress[0];
    }
    ~BuildProcess() {
        if (child_ > 0 && !ended_)
            kill();
        if (progress_ >= 0)
            ::close(progress_);
    }

    // Reads the progress until it holds that many lines; false when the build ended first.
    bool readLines(int lines) {
        char buffer[4096];
        const auto start = std::chrono::steady_clock::now();
        while (read_.count('\n') < lines &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(120)) {
            pollfd ready{progress_, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0)
                continue;
            const ssize_t got = ::read(progress_, buffer, sizeof buffer);
            if (got <= 0)
                return false;
            read_.append(buffer, got);
        }
        return read_.count('\n') >= lines;
    }
    // Reads to the end of the build; its exit status.
    int finish() {
        while (readLines(int(read_.count('\n')) + 1)) {
        }
        int status = 0;
        ::waitpid(child_, &status, 0);
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool running() const { return ::waitpid(child_, nullptr, WNOHANG) == 0; }
    void kill() {
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
        ended_ = true;
    }
    QString progress() const { return QString::fromUtf8(read_); }
    int linesRead() const { return int(read_.count('\n')); }

  private:
    pid_t child_ = -1;
    int progress_ = -1;
    bool ended_ = false;
    QByteArray read_;
};

}  // namespace reelvista::test

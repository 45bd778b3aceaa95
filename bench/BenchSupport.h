#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace reelvista::bench {

// Lets the event loop and the media threads run until done() holds or the time is up.
inline bool waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return done();
}

// How late a repeating 10 ms timer of the calling thread fires while it runs: the longest time
// that thread's event loop did not answer, less the timer's own interval.
class TimerLateness {
  public:
    static constexpr int kIntervalMs = 10;

    TimerLateness() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kIntervalMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 late = clock_.nsecsElapsed() - qint64(kIntervalMs) * 1000000;
            worstNs_ = std::max(worstNs_, late);
            clock_.restart();
        });
    }
    void start() {
        worstNs_ = 0;
        clock_.start();
        timer_.start();
    }
    // The worst lateness in milliseconds, the last stretch up to now included.
    double stop() {
        timer_.stop();
        worstNs_ = std::max(worstNs_, clock_.nsecsElapsed() - qint64(kIntervalMs) * 1000000);
        return std::max<qint64>(worstNs_, 0) / 1e6;
    }

    // The reference: the same timer's worst lateness while the thread has nothing else to do.
    static double whileIdle(int ms) {
        TimerLateness lateness;
        lateness.start();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        return lateness.stop();
    }

  private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 worstNs_ = 0;
};

// The number after the command-line option NAME, or the fallback when it is not given.
inline int option(int argc, char** argv, const char* name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    return fallback;
}

// The processor time this process has taken so far, in seconds, its threads included.
inline double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The figure below which the share p (0 to 1) of the figures lies, or −1 when there are none.
inline double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const auto at = std::size_t(p * double(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

// The median of the figures, or −1 when there are none.
inline double median(std::vector<double> values) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace reelvista::bench

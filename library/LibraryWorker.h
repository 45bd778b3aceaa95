#pragma once

#include <QObject>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace reelvista::library {

// Tells a job of the worker whether it should stop early.
class CancelToken {
  public:
    CancelToken(const std::atomic<int>& generation, int started)
        : generation_(generation), started_(started) {}
    bool cancelled() const { return generation_.load() != started_; }

  private:
    const std::atomic<int>& generation_;
    int started_;
};

// The way a job on the worker hands its results to an object of the interface thread: each
// call is queued to that object's thread. Calls posted after close() are dropped, so the
// receiver closes its outbox before it goes away.
class Outbox {
  public:
    explicit Outbox(QObject* receiver) : receiver_(receiver) {}

    void post(std::function<void()> call);
    void close();

  private:
    std::mutex mutex_;
    QObject* receiver_;
};

// One thread for the library's database work: the tree load and the build. Jobs run one after
// the other in the order they were started, each with a connection of its own that it opens
// and closes in this thread.
class LibraryWorker {
  public:
    using Job = std::function<void(const CancelToken&)>;

    LibraryWorker();
    // Cancels what runs and waits for it.
    ~LibraryWorker();

    LibraryWorker(const LibraryWorker&) = delete;
    LibraryWorker& operator=(const LibraryWorker&) = delete;

    void start(Job job);
    // The running job and those waiting see themselves cancelled.
    void cancel();
    // Waits at most the given time until no job runs or waits; true when none does. For a
    // close that cannot be refused only.
    bool waitUntilIdle(std::chrono::milliseconds timeout);
    bool idle() const;

  private:
    QThread thread_;
    std::unique_ptr<QObject> context_;
    std::atomic<int> generation_{0};
    mutable std::mutex mutex_;
    std::condition_variable idle_;
    int pending_ = 0;
};

}  // namespace reelvista::library

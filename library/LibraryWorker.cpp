/*
 * Runs jobs one at a time on a thread by queueing them to an object that lives there, while an
 * outbox queues their results back to a receiver. Each job's token keeps the generation current at
 * its start, so one increment in cancel() stops the running job and those waiting, but not later
 * ones.
 */
#include "library/LibraryWorker.h"

#include <QMetaObject>

namespace reelvista::library {

void Outbox::post(std::function<void()> call) {
    const std::lock_guard lock(mutex_);
    // Queued under the lock, so once close() has returned nothing more is posted to the receiver.
    if (receiver_)
        QMetaObject::invokeMethod(receiver_, std::move(call), Qt::QueuedConnection);
}

void Outbox::close() {
    const std::lock_guard lock(mutex_);
    receiver_ = nullptr;
}

LibraryWorker::LibraryWorker() : context_(std::make_unique<QObject>()) {
    thread_.setObjectName(QStringLiteral("library worker"));
    context_->moveToThread(&thread_);
    thread_.start();
}

LibraryWorker::~LibraryWorker() {
    cancel();
    thread_.quit();
    thread_.wait();
    // Jobs that never ran were dropped with the thread's queue.
}

void LibraryWorker::start(Job job) {
    {
        const std::lock_guard lock(mutex_);
        ++pending_;
    }
    // Read here and not inside the job: if cancel() moves 4 to 5 before the job runs, its token
    // still holds 4 and reports cancelled.
    const int started = generation_.load();
    QMetaObject::invokeMethod(
        context_.get(),
        [this, job = std::move(job), started] {
            job(CancelToken(generation_, started));
            const std::lock_guard lock(mutex_);
            --pending_;
            idle_.notify_all();
        },
        Qt::QueuedConnection);
}

void LibraryWorker::cancel() {
    ++generation_;
}

bool LibraryWorker::waitUntilIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, timeout, [this] { return pending_ == 0; });
}

bool LibraryWorker::idle() const {
    const std::lock_guard lock(mutex_);
    return pending_ == 0;
}

}  // namespace reelvista::library

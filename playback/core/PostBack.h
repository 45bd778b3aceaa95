#pragma once

#include <QMutex>
#include <QObject>

#include <functional>
#include <memory>

namespace reelvista::playback {

// Hands calls from any thread to the thread of one object, for as long as that object lives:
// what is posted after its owner cut the line is dropped, and what is still queued when the
// object goes dies with it. Copies share the line.
class PostBack {
  public:
    explicit PostBack(QObject* target) : line_(std::make_shared<Line>()) { line_->target = target; }

    // Called by the target's owner before the target goes.
    void cut() {
        const QMutexLocker lock(&line_->lock);
        line_->target = nullptr;
    }

    void post(std::function<void()> call) const {
        const QMutexLocker lock(&line_->lock);
        if (line_->target)
            QMetaObject::invokeMethod(line_->target, std::move(call), Qt::QueuedConnection);
    }

  private:
    struct Line {
        QMutex lock;
        QObject* target = nullptr;
    };
    std::shared_ptr<Line> line_;
};

}  // namespace reelvista::playback

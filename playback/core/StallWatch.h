#pragma once

#include <QtGlobal>

#include <optional>

namespace reelvista::playback {

// Tells an item that stands still while it plays from one that is merely slow, paused, or
// finding its feet after a flush. It is fed one poll a second while the item plays; paused
// time brings no polls. After a start, a resume, a seek or a stream choice the item has a
// grace of polls before standing still counts: the grace ends as soon as the position moves
// (a disc spinning up, a pipeline prerolling again after a flush). Standing still then counts
// poll by poll; any movement, forward or back, starts the count again.
class StallWatch {
  public:
    static constexpr int kStillPolls = 6;
    static constexpr int kGracePolls = 4;

    explicit StallWatch(int stillPolls = kStillPolls, int gracePolls = kGracePolls)
        : stillPolls_(stillPolls), gracePolls_(gracePolls) {}

    // The item starts or resumes playing, or plays on from a new place.
    void restart();

    // One poll while the item plays. position: where it stands, or nothing while it has no
    // running time (a DVD menu, which may stand still for good). True once, when the item
    // has stood still long enough to count as broken.
    bool poll(std::optional<qint64> positionMs);

    // Polls the item has stood still for, grace not counted.
    int stillPolls() const { return still_; }

  private:
    int stillPolls_;
    int gracePolls_;
    std::optional<qint64> last_;
    int graceLeft_ = 0;
    int still_ = 0;
    bool reported_ = false;
};

}  // namespace reelvista::playback

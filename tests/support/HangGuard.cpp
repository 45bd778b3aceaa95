/*
 * Runs a timed wait beside a test step and ends the process if the step outlasts it; otherwise the
 * destructor signals and joins the watcher.
 */
#include "tests/support/HangGuard.h"

#include <cstdio>
#include <cstdlib>

namespace reelvista::test {

HangGuard::HangGuard(std::string step, std::chrono::milliseconds limit)
    : watcher_([this, step = std::move(step), limit] {
          std::unique_lock lock(lock_);
          // The predicate also catches a finish signalled before this wait began.
          if (done_.wait_for(lock, limit, [this] { return finished_; }))
              return;
          std::fprintf(stderr, "HANG: \"%s\" did not return within %lld ms\n", step.c_str(),
                       static_cast<long long>(limit.count()));
          std::fflush(stderr);
          std::_Exit(EXIT_FAILURE);
      }) {}

HangGuard::~HangGuard() {
    {
        const std::lock_guard lock(lock_);
        finished_ = true;
    }
    done_.notify_one();
    watcher_.join();
}

}  // namespace reelvista::test

#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace reelvista::test {

// Watches one step of a test from a thread of its own: when the test's thread has not come
// back from the step within the limit, the program ends with a message naming the step. A
// call that waits on the pipeline for good would otherwise hold the whole suite until its
// time limit, without a word of what hung.
class HangGuard {
  public:
    explicit HangGuard(std::string step,
                       std::chrono::milliseconds limit = std::chrono::seconds(15));
    ~HangGuard();
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

  private:
    std::mutex lock_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread watcher_;
};

}  // namespace reelvista::test

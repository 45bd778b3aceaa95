// Rate of the balancer's channel copy on a 1 MiB buffer, against memcpy of the same buffer in
// the same run. A ratio of 1.0 or more meets the goal.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <span>
#include <vector>

#include "playback/balancer/ChannelCopy.h"
#include "playback/balancer/TAudioChannel.h"

namespace {

constexpr std::size_t kBufferBytes = std::size_t{1} << 20;
constexpr int kRounds = 50;
constexpr int kPassesPerRound = 50;

// Keeps the compiler from dropping or merging the passes over the buffer.
void touch(const void* data) {
    asm volatile("" : : "r"(data) : "memory");
}

struct Candidate {
    const char* name;
    std::function<void()> pass;
    double bestSeconds = 1e9;  // per pass
};

// The rounds take turns between the candidates, so that a spell of load on the machine
// weighs on all of them alike; each keeps its best round.
void measure(std::vector<Candidate>& candidates) {
    for (Candidate& c : candidates)
        c.pass();  // warm the caches
    for (int round = 0; round < kRounds; ++round) {
        for (Candidate& c : candidates) {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kPassesPerRound; ++i)
                c.pass();
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            c.bestSeconds = std::min(c.bestSeconds, took.count() / kPassesPerRound);
        }
    }
}

double gibPerSecond(double seconds) {
    return kBufferBytes / seconds / (1024.0 * 1024 * 1024);
}

}  // namespace

int main() {
    std::vector<std::byte> buffer(kBufferBytes);
    std::vector<std::byte> target(kBufferBytes);
    std::mt19937 random(7);
    for (std::byte& b : buffer)
        b = static_cast<std::byte>(random());

    const auto channelCopy = [&](unsigned bits, reelvista::TAudioChannel mode) {
        return [&buffer, bits, mode] {
            reelvista::copyChannel(buffer, bits, static_cast<std::uint8_t>(mode));
            touch(buffer.data());
        };
    };
    std::vector<Candidate> candidates = {
        {"memcpy",
         [&] {
             std::memcpy(target.data(), buffer.data(), kBufferBytes);
             touch(target.data());
         }},
        {"16-bit stereo, left", channelCopy(16, reelvista::TAudioChannel::acLeft)},
        {"16-bit stereo, right", channelCopy(16, reelvista::TAudioChannel::acRight)},
        {"32-bit float stereo, left", channelCopy(32, reelvista::TAudioChannel::acLeft)},
        {"32-bit float stereo, right", channelCopy(32, reelvista::TAudioChannel::acRight)},
    };
    measure(candidates);

    const double memcpySeconds = candidates.front().bestSeconds;
    std::printf("buffer: %zu bytes; best of %d rounds of %d passes\n", kBufferBytes, kRounds,
                kPassesPerRound);
    std::printf("%-28s %10s %10s %8s\n", "case", "us/pass", "GiB/s", "ratio");
    bool metGoal = true;
    for (const Candidate& c : candidates) {
        const double ratio = memcpySeconds / c.bestSeconds;
        if (&c != &candidates.front())
            metGoal = metGoal && ratio >= 1.0;
        std::printf("%-28s %10.2f %10.2f %8.2f\n", c.name, c.bestSeconds * 1e6,
                    gibPerSecond(c.bestSeconds), ratio);
    }
    std::printf("goal (channel copy at least 1.0x the memcpy rate): %s\n",
                metGoal ? "met" : "NOT met");
    return 0;
}

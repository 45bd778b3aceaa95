// The pipeline's command worker: commands run in the order given, on a thread other than the
// caller's; one that waits holds up only those behind it; the pipeline is stopped and freed
// there after the last.
#include <gtest/gtest.h>

#include <QMutex>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "playback/core/GstHandles.h"
#include "playback/core/PipelineCommands.h"
#include "tests/support/HangGuard.h"
#include "tests/support/TestSupport.h"

using reelvista::playback::PipelineCommands;
using reelvista::test::HangGuard;
using reelvista::test::waitUntil;
using namespace std::chrono_literals;

namespace {

// gst_pipeline_new returns a floating reference, so it goes through adoptFloating to give the
// ElementPtr an owned one.
reelvista::ElementPtr newPipeline() {
    return reelvista::adoptFloating(gst_pipeline_new(nullptr));
}

// Fifty commands each append their own index, so a swapped, lost or repeated command shows up as a
// wrong size or a wrong entry.
TEST(PipelineCommands, RunInOrderOffTheCallersThread) {
    const reelvista::ElementPtr pipeline = newPipeline();
    PipelineCommands commands(pipeline.get());
    // The commands append to order on another thread than the one that checks it, so both sides
    // take this lock.
    QMutex lock;
    std::vector<int> order;
    std::atomic<bool> onCaller{false};
    const QThread* caller = QThread::currentThread();
    for (int i = 0; i < 50; ++i)
        commands.post([&, i](GstElement* element) {
            EXPECT_EQ(element, pipeline.get());
            // Keeps a true once seen: a later command on the right thread can't wipe out an
            // earlier one on the caller's.
            onCaller = onCaller || QThread::currentThread() == caller;
            const QMutexLocker locker(&lock);
            order.push_back(i);
        });
    ASSERT_TRUE(waitUntil([&] { return commands.pending() == 0; }, 5s));
    const QMutexLocker locker(&lock);
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[std::size_t(i)], i);
    EXPECT_FALSE(onCaller);
}

TEST(PipelineCommands, ACommandThatWaitsHoldsUpOnlyThoseBehindIt) {
    const reelvista::ElementPtr pipeline = newPipeline();
    PipelineCommands commands(pipeline.get());
    std::mutex lock;
    std::condition_variable released;
    bool release = false;
    std::atomic<bool> after{false};
    {
        const HangGuard guard("posting behind a command that waits");
        commands.post([&](GstElement*) {
            std::unique_lock waiting(lock);
            released.wait(waiting, [&] { return release; });
        });
        commands.post([&](GstElement*) { after = true; });
        commands.setState(GST_STATE_PAUSED);
    }
    // Three whether or not the worker has already begun the first: a command counts as pending
    // until it has finished.
    EXPECT_EQ(commands.pending(), 3);
    EXPECT_FALSE(after);
    {
        // Setting the flag under the lock keeps the change from falling between the waiter's check
        // and its sleep, where the notification would be lost.
        const std::lock_guard releasing(lock);
        release = true;
    }
    released.notify_one();
    EXPECT_TRUE(waitUntil([&] { return after && commands.pending() == 0; }, 5s));
    GstState state = GST_STATE_VOID_PENDING;
    gst_element_get_state(pipeline.get(), &state, nullptr, GST_SECOND);
    EXPECT_EQ(state, GST_STATE_PAUSED);
}

TEST(PipelineCommands, ThePipelineStopsAndGoesAfterTheLastCommand) {
    reelvista::ElementPtr pipeline = newPipeline();
    std::atomic<bool> finalized = false;
    g_object_weak_ref(
        G_OBJECT(pipeline.get()),
        [](gpointer done, GObject*) { *static_cast<std::atomic<bool>*>(done) = true; }, &finalized);
    // This and the flag below start at values the checks at the end reject, so a last command that
    // never ran can't pass.
    std::atomic<GstState> stateAtLastCommand = GST_STATE_VOID_PENDING;
    std::atomic<bool> flushingWhilePlaying = true;
    // An own reference to the bus, so its flag can still be read once the pipeline is gone.
    const reelvista::BusPtr bus(gst_element_get_bus(pipeline.get()));
    {
        PipelineCommands commands(pipeline.get());
        commands.setState(GST_STATE_PLAYING);
        commands.post([&](GstElement* element) {
            GstState state = GST_STATE_VOID_PENDING;
            gst_element_get_state(element, &state, nullptr, GST_SECOND);
            stateAtLastCommand = state;
            flushingWhilePlaying = GST_OBJECT_FLAG_IS_SET(bus.get(), GST_BUS_FLUSHING);
        });
        pipeline.reset();  // the worker's reference keeps it
    }
    // The pipeline goes on the worker's thread, so its end is waited for rather than expected as
    // soon as commands is destroyed.
    EXPECT_TRUE(waitUntil([&] { return finalized.load(); }, 5s));
    EXPECT_EQ(stateAtLastCommand.load(), GST_STATE_PLAYING);
    EXPECT_FALSE(flushingWhilePlaying);
    // A pipeline that reaches the NULL state sets its bus flushing.
    EXPECT_TRUE(GST_OBJECT_FLAG_IS_SET(bus.get(), GST_BUS_FLUSHING));
}

}  // namespace

/*
 * Commands wait in a queue shared with the worker. enqueue() adds one under the lock and starts
 * drain() through gst_element_call_async when no drain is active; drain() then pops and runs
 * commands until none is left. Since at most one drain is active, order is kept and two commands
 * never overlap. Destruction queues one last command and returns without waiting for it.
 */
#include "playback/core/PipelineCommands.h"

#include <QMutex>

#include <deque>

#include "playback/core/GstHandles.h"

namespace reelvista::playback {

struct PipelineCommands::Queue {
    QMutex lock;
    ElementPtr pipeline;  // released after the last command once the owner has gone
    std::deque<Command> waiting;
    bool draining = false;  // a worker runs what is waiting
    bool closed = false;
    int running = 0;
};

namespace {

using QueuePtr = std::shared_ptr<PipelineCommands::Queue>;

void drain(GstElement* pipeline, gpointer data) {
    const QueuePtr& queue = *static_cast<QueuePtr*>(data);
    for (;;) {
        PipelineCommands::Command command;
        {
            const QMutexLocker lock(&queue->lock);
            queue->running = 0;
            if (queue->waiting.empty()) {
                // Cleared under the same lock that saw the queue empty: a later enqueue() then
                // starts a new drain, so no command is left behind.
                queue->draining = false;
                // The worker holds its own reference for as long as this call lasts.
                if (queue->closed)
                    queue->pipeline.reset();
                return;
            }
            command = std::move(queue->waiting.front());
            queue->waiting.pop_front();
            queue->running = 1;
        }
        // Runs without the lock, so a command may itself post or ask pending().
        command(pipeline);
    }
}

}  // namespace

PipelineCommands::PipelineCommands(GstElement* pipeline) : queue_(std::make_shared<Queue>()) {
    queue_->pipeline = newRef(pipeline);
}

PipelineCommands::~PipelineCommands() {
    enqueue([](GstElement* pipeline) { gst_element_set_state(pipeline, GST_STATE_NULL); }, true);
}

void PipelineCommands::post(Command command) {
    enqueue(std::move(command), false);
}

void PipelineCommands::enqueue(Command command, bool last) {
    const QMutexLocker lock(&queue_->lock);
    queue_->waiting.push_back(std::move(command));
    queue_->closed = last;
    if (queue_->draining)
        return;
    queue_->draining = true;
    // The worker gets its own heap-held share of the queue, which keeps it alive when the owner
    // goes first.
    gst_element_call_async(queue_->pipeline.get(), drain, new QueuePtr(queue_),
                           [](gpointer data) { delete static_cast<QueuePtr*>(data); });
}

void PipelineCommands::setState(GstState state, std::function<void(GstStateChangeReturn)> done) {
    post([state, done = std::move(done)](GstElement* pipeline) {
        const GstStateChangeReturn result = gst_element_set_state(pipeline, state);
        if (done)
            done(result);
    });
}

void PipelineCommands::sendEvent(GstEvent* event) {
    // A command may be copied before it runs: each copy holds the event once.
    std::shared_ptr<GstEvent> held(event, [](GstEvent* e) { gst_event_unref(e); });
    post([held](GstElement* pipeline) {
        // Sending consumes a reference, so an extra one is taken and held keeps its own.
        gst_element_send_event(pipeline, gst_event_ref(held.get()));
    });
}

int PipelineCommands::pending() const {
    const QMutexLocker lock(&queue_->lock);
    // A popped command has left waiting, so running adds it: two waiting and one under way give 3.
    return int(queue_->waiting.size()) + queue_->running;
}

}  // namespace reelvista::playback

#pragma once

#include <gst/gst.h>

#include <functional>
#include <memory>

namespace reelvista::playback {

// What is asked of one pipeline, carried out in the order it was asked, one at a time, on
// GStreamer's worker threads. State changes, seeks and events may wait on the pipeline's
// streaming threads (a flush that meets a paused sink, a disc that holds its lock); the
// interface thread hands them over here and never waits.
class PipelineCommands {
  public:
    using Command = std::function<void(GstElement* pipeline)>;

    // Keeps a reference to the pipeline until the last command has run.
    explicit PipelineCommands(GstElement* pipeline);
    // Stops the pipeline (the NULL state) after what is queued, and releases it there.
    ~PipelineCommands();
    PipelineCommands(const PipelineCommands&) = delete;
    PipelineCommands& operator=(const PipelineCommands&) = delete;

    void post(Command command);
    // done, when given, learns the outcome on the worker thread.
    void setState(GstState state, std::function<void(GstStateChangeReturn)> done = {});
    // Takes the event.
    void sendEvent(GstEvent* event);

    // Commands still waiting or running.
    int pending() const;
    // Nothing is waiting or running: the pipeline answers queries at once.
    bool idle() const { return pending() == 0; }

    struct Queue;

  private:
    void enqueue(Command command, bool last);
    std::shared_ptr<Queue> queue_;
};

}  // namespace reelvista::playback

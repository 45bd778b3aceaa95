#pragma once

#include <QString>

#include <gst/gst.h>

#include <chrono>
#include <optional>

#include "playback/core/PipelineCommands.h"

namespace reelvista::playback {

class AudioTracks;
class BusObserver;
class DvdNavigation;

// How the pictures of an item are scaled to the size they are shown at: smoothly, or each
// pixel a sharp block (a small picture drawn pixel by pixel, such as CD+G graphics).
enum class PictureScaling { Smooth, Sharp };

// What a source tells the graph that plays it.
class SourceListener {
  public:
    // Once a poll: the position in the item and its length (ms) …
    virtual void itemPosition(qint64 positionMs, qint64 durationMs) = 0;
    // … or, for a DVD, the elapsed time of the title that plays.
    virtual void titlePosition(qint64 titlePositionMs) = 0;
    // A DVD chapter started (from 1), or a DVD menu came up (0).
    virtual void chapterStarted(int chapter) = 0;
    // Another stream was chosen; what the old one left in the queues should be flushed, as
    // soon as the pipeline can take a flush.
    virtual void streamChosen() = 0;
    // The source flushes the pipeline itself (a DVD's chapter, stream or speed command): the
    // position may stand still for a moment.
    virtual void flushing() = 0;

  protected:
    ~SourceListener() = default;
};

// The graph's parts a source works with. All outlive the source.
struct SourceContext {
    GstElement* playbin;
    BusObserver& bus;
    PipelineCommands& commands;
    SourceListener& listener;
};

// One kind of play-list item in playbin: how the item reaches the pipeline, how long it may
// take to show its first picture, what its failures are called, where it stands, how it is
// sought, and what it offers the user besides (audio streams, DVD navigation). The graph
// holds one source, the current item's, and asks it instead of testing the item's kind.
// A source lives on the interface thread; what it shares with streaming threads it shares
// through its own references.
class MediaSource {
  public:
    virtual ~MediaSource() = default;

    // Points playbin at the item; false, with the reason in error, when it cannot be played.
    virtual bool attach(const QString& path, QString* error) = 0;

    // The longest the item may take to show its first picture (or fail) before it counts as
    // broken.
    virtual std::chrono::milliseconds prerollBound() const = 0;
    // What a render that failed with this error reports.
    virtual QString renderErrorText(const GError& error) const {
        return QString::fromUtf8(error.message);
    }
    // What a render that outlasted its bound reports.
    virtual QString prerollTimeoutText() const = 0;
    // What an item that stands still while it plays reports.
    virtual QString stallText(qint64 positionMs) const = 0;

    // The pipeline settled after a start, a seek or a flush (playbin finished prerolling);
    // pipelinePosition in nanoseconds.
    virtual void settled(qint64 pipelinePosition) { (void)pipelinePosition; }

    // Where the item stands, in ms from its start; nothing while it has no running time (a
    // DVD menu).
    virtual std::optional<qint64> positionMs() const = 0;
    // Its length in ms; 0 when unknown.
    virtual qint64 durationMs() const = 0;
    // Tells the listener the position a poll read.
    virtual void reportPosition(SourceListener& listener, qint64 positionMs) const = 0;

    // A flushing seek, carried out on the pipeline's command worker: to a time (ms from the
    // item's start), or, without one, to where the item stands when the command runs; at a
    // rate.
    virtual PipelineCommands::Command seekCommand(std::optional<qint64> positionMs,
                                                  double rate) const = 0;
    virtual bool rateChanges() const { return true; }
    // Moves the item's notes by semitones itself (a synthesised song); false when it cannot,
    // and the graph shifts its sound instead.
    virtual bool transpose(int semitones) {
        (void)semitones;
        return false;
    }
    virtual PictureScaling pictureScaling() const { return PictureScaling::Smooth; }

    // The item's audio streams, or null when it has none to choose from this way.
    virtual AudioTracks* audioTracks() { return nullptr; }
    // The DVD's navigation, or null for anything but a DVD.
    virtual DvdNavigation* dvdNavigation() { return nullptr; }
};

}  // namespace reelvista::playback

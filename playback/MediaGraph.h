#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace reelvista::playback {

class AudioTracks;
class DvdNavigation;

enum class GraphState { NotInitialised, Stopped, Paused, Playing };

// The media graph the player drives: one item at a time, rendered from a file, with the
// events of its end and of stream errors delivered on the interface thread. The item's path
// decides how it is played (a file, a DVD, a Blu-ray playlist: see MediaKind.h). What only
// some items offer (several audio streams, DVD navigation) comes as small interfaces the
// graph hands out for the current item.
class MediaGraph : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // Active: a new empty graph exists. Inactive: the graph and its elements are released.
    virtual void setActive(bool active) = 0;
    virtual bool active() const = 0;

    // Builds the graph for a file and returns at once; renderFinished follows, later, with
    // the outcome (false: errorText() says why). An item that neither shows its first picture
    // nor fails within the bound of its kind fails. Deactivating, clearing or another render
    // cancels a render that has not finished: it then reports nothing.
    virtual void renderFile(const QString& path) = 0;
    // Each asks for a state without waiting for the pipeline to reach it; state() is the
    // state asked for last.
    virtual bool play() = 0;
    virtual bool pause() = 0;
    virtual bool stop() = 0;
    virtual GraphState state() const = 0;

    virtual void setRate(double rate) = 0;
    virtual double rate() const = 0;

    // Stops the graph and removes what the last render built.
    virtual void clearGraph() = 0;

    // The end of the media and an absolute seek, in 100-nanosecond units. A seek is sent
    // without waiting for it: true when it was sent.
    virtual std::optional<qint64> stopPosition() const = 0;
    virtual bool seek(qint64 position) = 0;

    // Linear output volume, 0 … 1.
    virtual void setVolume(double volume) = 0;

    virtual QString errorText() const = 0;

    // The current item's audio streams, or null when it has none to choose from.
    virtual AudioTracks* audioTracks() = 0;
    // The DVD that plays, or null when the item is not a DVD.
    virtual DvdNavigation* dvdNavigation() = 0;

  signals:
    void activeChanged(bool active);
    void renderFinished(bool rendered);
    void graphComplete();
    // A stream error stopped the item, or it stood still while it played.
    void streamErrorStopped();
    // Once a second while the graph runs: position and duration in milliseconds. A DVD
    // reports dvdCurrentTime instead, and only while one of its titles plays.
    void positionPolled(qint64 positionMs, qint64 durationMs);
    // A DVD chapter started (its number, from 1), or a DVD menu came up (0).
    void dvdChapterStarted(int chapter);
    void dvdCurrentTime(qint64 titlePositionMs);
};

}  // namespace reelvista::playback

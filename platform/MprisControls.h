#pragma once

#include <QString>
#include <QtGlobal>

namespace reelvista::platform {

// What the desktop's media controls can ask of the player and learn from it. The player
// implements it by running its own commands, the same ones its keys run.
class MediaControls {
  public:
    enum class Status { Stopped, Playing, Paused };

    virtual ~MediaControls() = default;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void playPause() = 0;
    virtual void stop() = 0;
    virtual void next() = 0;
    virtual void previous() = 0;

    // From 0 (silent) to 1 (full).
    virtual double volume() const = 0;
    virtual void setVolume(double volume) = 0;

    virtual Status status() const = 0;
    // The current play-list row's title and path; empty while there is none.
    virtual QString title() const = 0;
    virtual QString path() const = 0;
    // Microseconds into the current item; 0 when unknown.
    virtual qint64 position() const { return 0; }
};

}  // namespace reelvista::platform

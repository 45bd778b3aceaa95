#pragma once

#include <QString>

#include <functional>

namespace reelvista::app {

// What the player asks of the main window while it switches items. What it shows goes out as
// phases (see PlayerPhase); the window words them.
class PlayerView {
  public:
    virtual ~PlayerView() = default;

    // Tells the user that a play-list file does not exist; closed runs once the user has
    // closed the message.
    virtual void showMissingFile(const QString& path, std::function<void()> closed) = 0;
    // An error box with the caption "Error" that does not stop the player.
    virtual void showErrorBox(const QString& text) = 0;
    virtual void beep() = 0;
    virtual int volumePosition() const = 0;
    virtual void setPositionBar(int value) = 0;
    virtual bool videoFullScreen() const = 0;
    virtual void leaveFullScreen() = 0;
};

}  // namespace reelvista::app

#pragma once

#include <QString>

#include <functional>

namespace reelvista::app {

// What the player shows and asks of the main window.
class PlayerView {
  public:
    virtual ~PlayerView() = default;

    // Panels of the status bar: 0 the state word, 1 the path, 3 the time.
    virtual void setStatusText(int panel, const QString& text) = 0;
    virtual void selectPlayListRow(int row) = 0;
    virtual void showTitle(const QString& title, bool centred) = 0;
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

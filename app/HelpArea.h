#pragma once

#include <QObject>

#include <functional>

class QMenu;
class QWidget;

namespace reelvista::app {

class Commands;

// The help menu and the help items of the window's own menu: help, home page, about, and
// the media properties of the file that played last.
class HelpArea : public QObject {
    Q_OBJECT
  public:
    // lastStartedFile: the file the player started last (empty before the first).
    HelpArea(QWidget* window, Commands& commands, std::function<QString()> lastStartedFile);

    void addHelpMenuItems(QMenu* helpMenu);
    void addPopupItems(QMenu* mainPopup);

    // Whether the program runs as the system administrator, whom web browsers refuse; the
    // help pages then show in the program's own window. Tests choose the answer.
    void setRunsAsAdministrator(std::function<bool()> answer) {
        asAdministrator_ = std::move(answer);
    }

  private:
    void MMenu_HelpClick();

    QWidget* window_;
    Commands& commands_;
    std::function<QString()> lastStartedFile_;
    std::function<bool()> asAdministrator_;
};

}  // namespace reelvista::app

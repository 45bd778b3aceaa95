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

  private:
    QWidget* window_;
    Commands& commands_;
    std::function<QString()> lastStartedFile_;
};

}  // namespace reelvista::app

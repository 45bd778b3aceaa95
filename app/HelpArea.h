#pragma once

#include <QObject>

class QMenu;

namespace reelvista::app {

// The help menu and the help items of the window's own menu.
class HelpArea : public QObject {
    Q_OBJECT
  public:
    explicit HelpArea(QObject* parent);

    void addHelpMenuItems(QMenu* helpMenu);
    void addPopupItems(QMenu* mainPopup);
};

}  // namespace reelvista::app

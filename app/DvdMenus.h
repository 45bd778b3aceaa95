#pragma once

#include <QObject>

class QMenu;

namespace reelvista::app {

// The DVD items: opening a DVD folder or a disc in the file menu, and the navigation and
// language items of the play menu and of the video pop-up menu.
class DvdMenus : public QObject {
    Q_OBJECT
  public:
    explicit DvdMenus(QObject* parent);

    void addOpenItems(QMenu* fileMenu);
    void addPlayMenuItems(QMenu* playMenu);
    void addPopupItems(QMenu* videoPopup);
};

}  // namespace reelvista::app

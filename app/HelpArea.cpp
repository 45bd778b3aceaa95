#include "app/HelpArea.h"

#include <QAction>
#include <QMenu>

#include "app/Commands.h"

namespace reelvista::app {

HelpArea::HelpArea(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("HelpArea"));
}

void HelpArea::addHelpMenuItems(QMenu* helpMenu) {
    addDisabledItem(helpMenu, "MMenu_Help", QStringLiteral("帮助主题(&H)"));
    addDisabledItem(helpMenu, "MMenu_HomePage", QStringLiteral("产品主页(&P)"));
    addDisabledItem(helpMenu, "MMenu_About", QStringLiteral("关于Reelvista(&A)..."));
}

void HelpArea::addPopupItems(QMenu* mainPopup) {
    addDisabledItem(mainPopup, "Menu_Help", QStringLiteral("帮助"));
    addDisabledItem(mainPopup, "Menu_homepage", QStringLiteral("产品主页"));
    addDisabledItem(mainPopup, "Menu_About", QStringLiteral("关于Reelvista...  "));
}

}  // namespace reelvista::app

#include "app/HelpArea.h"

#include <QAction>
#include <QMenu>

#include "app/Commands.h"
#include "dialogs/DialogLaunchers.h"
#include "dialogs/HelpCommands.h"
#include "dialogs/HelpViewer.h"
#include "platform/ProgramPaths.h"

#include <unistd.h>

namespace reelvista::app {

HelpArea::HelpArea(QWidget* window, Commands& commands, std::function<QString()> lastStartedFile)
    : QObject(window),
      window_(window),
      commands_(commands),
      lastStartedFile_(std::move(lastStartedFile)),
      asAdministrator_([] { return ::geteuid() == 0; }) {
    setObjectName(QStringLiteral("HelpArea"));
    commands.add(QStringLiteral("MMenu_HelpClick"), [this] { MMenu_HelpClick(); });
    commands.add(QStringLiteral("MMenu_HomePageClick"), [] { dialogs::openHomePage(); });
    commands.add(QStringLiteral("MMenu_AboutClick"), [this] { dialogs::showAbout(window_); });
    commands.add(QStringLiteral("MMenuPropertiesClick"),
                 [this] { dialogs::showMediaProperties(window_, lastStartedFile_()); });
}

void HelpArea::MMenu_HelpClick() {
    // A desktop without a browser, or a browser that will not start for the administrator,
    // would leave the user with nothing: the program shows the pages itself then.
    if (!asAdministrator_() && dialogs::openHelp())
        return;
    dialogs::showHelpViewer(window_, platform::programPaths().dataFolder + dialogs::kHelpPageName);
}

void HelpArea::addHelpMenuItems(QMenu* helpMenu) {
    addMenuItem(helpMenu, "MMenu_Help", QStringLiteral("帮助主题(&H)"),
                commands_.find(QStringLiteral("MMenu_HelpClick")));
    addMenuItem(helpMenu, "MMenu_HomePage", QStringLiteral("产品主页(&P)"),
                commands_.find(QStringLiteral("MMenu_HomePageClick")));
    addMenuItem(helpMenu, "MMenu_About", QStringLiteral("关于Reelvista(&A)..."),
                commands_.find(QStringLiteral("MMenu_AboutClick")));
}

void HelpArea::addPopupItems(QMenu* mainPopup) {
    addMenuItem(mainPopup, "Menu_Help", QStringLiteral("帮助"),
                commands_.find(QStringLiteral("MMenu_HelpClick")));
    addMenuItem(mainPopup, "Menu_homepage", QStringLiteral("产品主页"),
                commands_.find(QStringLiteral("MMenu_HomePageClick")));
    addMenuItem(mainPopup, "Menu_About", QStringLiteral("关于Reelvista...  "),
                commands_.find(QStringLiteral("MMenu_AboutClick")));
}

}  // namespace reelvista::app

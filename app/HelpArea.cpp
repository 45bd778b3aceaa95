/*
 * Connects four help commands to the dialogs that answer them and puts three of them into two
 * menus with different captions. The constructor registers the handlers, so a menu entry and its
 * action meet in the shared Commands object; the fourth, the media properties, gets no entry here.
 */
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
    commands.add(Command::MMenu_HelpClick, [this] { MMenu_HelpClick(); });
    commands.add(Command::MMenu_HomePageClick, [] { dialogs::openHomePage(); });
    commands.add(Command::MMenu_AboutClick, [this] { dialogs::showAbout(window_); });
    // The file is asked for at each click, not when the command is registered, so the dialog
    // describes the file started last at that moment.
    commands.add(Command::MMenuPropertiesClick,
                 [this] { dialogs::showMediaProperties(window_, lastStartedFile_()); });
}

// The administrator test comes first, so openHelp() is not even tried then; for other users its
// false result leads to the same built-in viewer.
void HelpArea::MMenu_HelpClick() {
    // A desktop without a browser, or a browser that will not start for the administrator,
    // would leave the user with nothing: the program shows the pages itself then.
    if (!asAdministrator_() && dialogs::openHelp())
        return;
    dialogs::showHelpViewer(window_, platform::programPaths().dataFolder + dialogs::kHelpPageName);
}

void HelpArea::addHelpMenuItems(QMenu* helpMenu) {
    static constexpr MenuEntry kHelpMenu[] = {
        {"MMenu_Help", "帮助主题(&H)", Command::MMenu_HelpClick},
        {"MMenu_HomePage", "产品主页(&P)", Command::MMenu_HomePageClick},
        {"MMenu_About", "关于Reelvista(&A)...", Command::MMenu_AboutClick},
    };
    addMenuEntries(helpMenu, commands_, kHelpMenu);
}

void HelpArea::addPopupItems(QMenu* mainPopup) {
    static constexpr MenuEntry kPopupItems[] = {
        {"Menu_Help", "帮助", Command::MMenu_HelpClick},
        {"Menu_homepage", "产品主页", Command::MMenu_HomePageClick},
        {"Menu_About", "关于Reelvista...  ", Command::MMenu_AboutClick},
    };
    addMenuEntries(mainPopup, commands_, kPopupItems);
}

}  // namespace reelvista::app

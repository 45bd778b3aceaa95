#include "builder/BuilderLauncher.h"

#include <QPointer>

#include "builder/BuilderPrompts.h"
#include "builder/TForm_Auto.h"
#include "library/TDM.h"
#include "platform/DesktopAssociations.h"
#include "platform/IniRegistry.h"
#include "platform/ProgramPaths.h"

namespace reelvista::builder {

bool openBuilderWindow(QWidget* parent, TDM& dm, bool& libraryBusy,
                       const std::function<void()>& startTreeReload) {
    static QPointer<TForm_Auto> openWindow;
    if (openWindow || libraryBusy)
        return false;

    const platform::ProgramPaths& paths = platform::programPaths();
    // The tree's load sets the connection text; without one there is no library to show.
    if (dm.A22D1O1Cao1n1.databaseFile().isEmpty())
        dm.setConnectionText(paths.libraryFolder);

    DialogPrompts prompts;
    platform::IniRegistry registry(platform::IniRegistry::userStoreFile());
    platform::DesktopAssociations shell = platform::DesktopAssociations::forCurrentUser();
    auto* window = new TForm_Auto(
        BuilderContext{dm.A22D1O1Cao1n1, libraryBusy, startTreeReload, paths.settingsFolder,
                       prompts, registry, shell, paths.programFolder},
        parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    openWindow = window;
    window->exec();
    return true;
}

}  // namespace reelvista::builder

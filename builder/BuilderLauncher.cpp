#include "builder/BuilderLauncher.h"

#include <QPointer>

#include "builder/BuilderPrompts.h"
#include "builder/TForm_Auto.h"
#include "library/LibrarySettings.h"
#include "library/TDM.h"
#include "platform/DesktopAssociations.h"
#include "platform/IniRegistry.h"
#include "platform/ProgramPaths.h"

namespace reelvista::builder {

namespace {

QPointer<TForm_Auto>& openWindow() {
    static QPointer<TForm_Auto> window;
    return window;
}

// The dialogs, the registry and the desktop that one builder window works with, destroyed
// with it.
class BuilderServices : public QObject {
  public:
    DialogPrompts prompts;
    platform::IniRegistry registry{platform::IniRegistry::userStoreFile()};
    platform::DesktopAssociations shell = platform::DesktopAssociations::forCurrentUser();
};

}  // namespace

TForm_Auto* openBuilderWindow(QWidget* parent, TDM& dm,
                              const std::function<void()>& startTreeReload) {
    if (openWindow() || dm.lock.busy())
        return nullptr;

    const platform::ProgramPaths& paths = platform::programPaths();
    // The tree's load sets the library's place; without one it comes from the settings, and a
    // server that they name wrongly is not replaced by the local file.
    if (dm.location().isEmpty()) {
        const library::LibrarySettings settings =
            library::loadLibrarySettings(paths.settingsFolder, paths.libraryFolder);
        if (!settings.serverProblem.isEmpty()) {
            DialogPrompts().showError(parent, settings.serverProblem);
            return nullptr;
        }
        dm.setLibraryLocation(settings.location);
    }

    auto* services = new BuilderServices;
    auto* window =
        new TForm_Auto(BuilderContext{dm, startTreeReload, paths.settingsFolder, services->prompts,
                                      services->registry, services->shell, paths.programFolder},
                       parent);
    services->setParent(window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    openWindow() = window;
    window->open();
    return window;
}

TForm_Auto* openedBuilderWindow() {
    return openWindow();
}

}  // namespace reelvista::builder

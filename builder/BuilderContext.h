#pragma once

#include <QString>

#include <functional>

class TDM;

namespace reelvista::platform {
class AssociationNotifier;
class Registry;
}  // namespace reelvista::platform

namespace reelvista::builder {

class BuilderPrompts;

// What the builder window works with, all owned by its opener and outliving the window.
struct BuilderContext {
    // The library file, its lock and its worker, shared with the main window's tree.
    TDM& dm;
    // Starts the main window's library-reload timer.
    std::function<void()> startTreeReload;
    // Where the settings file lies, ending with the path separator.
    QString programFolder;
    BuilderPrompts& prompts;
    platform::Registry& registry;
    platform::AssociationNotifier& shell;
    // Where the program lies, for the file associations; empty when the settings file lies
    // beside the program.
    QString associatedFolder = {};
};

}  // namespace reelvista::builder

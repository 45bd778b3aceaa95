#pragma once

#include <QStringList>

namespace reelvista::platform {

// The shell's side of file associations: told once the program has registered itself as the
// handler of some file extensions.
class AssociationNotifier {
  public:
    virtual ~AssociationNotifier() = default;

    // The associations of these extensions (".VOB") have changed. Throws PlatformError.
    virtual void associationsChanged(const QStringList& extensions) = 0;
};

}  // namespace reelvista::platform

#pragma once

#include <QString>

namespace reelvista::platform {

// The folder of the running executable, ending with the path separator. Every companion
// file (database, key map, clips, help page) is looked up there.
QString programFolder();

}  // namespace reelvista::platform

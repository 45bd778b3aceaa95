#pragma once

#include "platform/IniFile.h"

namespace reelvista::builder {

using platform::IniFile;

}  // namespace reelvista::builder

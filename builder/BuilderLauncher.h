#pragma once

#include <functional>

class QWidget;
class TDM;

namespace reelvista::builder {

// Opens the builder window modally over the parent and returns once it has closed and been
// destroyed. Closing it after a build calls startTreeReload. Does nothing and answers false
// while a builder window is open, and while the library is busy: the window would close and
// reopen the connection under a tree load.
bool openBuilderWindow(QWidget* parent, TDM& dm, bool& libraryBusy,
                       const std::function<void()>& startTreeReload);

}  // namespace reelvista::builder

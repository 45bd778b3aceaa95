#pragma once

#include <functional>

class QWidget;
class TDM;

namespace reelvista::builder {

class TForm_Auto;

// Opens the builder window, window-modal over the parent, and returns at once; the window is
// destroyed when it closes, and closing it after a build calls startTreeReload. Does nothing
// and answers null while a builder window is open, and while the library is busy (a tree load
// runs, or the reload after a build is still due).
TForm_Auto* openBuilderWindow(QWidget* parent, TDM& dm,
                              const std::function<void()>& startTreeReload);

// The builder window that is open now, if any.
TForm_Auto* openedBuilderWindow();

}  // namespace reelvista::builder

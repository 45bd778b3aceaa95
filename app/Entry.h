#pragma once

#include <functional>

class TForm_Main;

namespace reelvista {

// The program's entry: single instance, data module, main window, message loop. The
// optional hook sees the main window once it exists (test programs observe it so).
int runApplication(int argc, char** argv,
                   const std::function<void(TForm_Main&)>& onMainWindow = {});

}  // namespace reelvista

#include "app/Entry.h"

#include <QApplication>

#include "app/TForm_Main.h"

namespace reelvista {

int runApplication(int argc, char** argv, const std::function<void(TForm_Main&)>& onMainWindow) {
    QApplication app(argc, argv);
    TForm_Main window;
    if (onMainWindow) onMainWindow(window);
    window.show();
    return app.exec();
}

}  // namespace reelvista

#include "app/TForm_Main.h"

TForm_Main::TForm_Main(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Reelvista和播放器"));
}

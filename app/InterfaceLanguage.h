#pragma once

class QCoreApplication;

namespace reelvista::app {

// Qt's own texts (the buttons of message boxes, the file and folder dialogs) in simplified
// Chinese, like the rest of the interface, whatever the user's locale. False when Qt's
// translations are not installed; the program then goes on with Qt's English texts.
bool installChineseTranslations(QCoreApplication& application);

}  // namespace reelvista::app

#pragma once

#include <QString>

class QWidget;

namespace reelvista::dialogs {

// Shows the media properties window of the file the player started last, modally, centred on
// the parent. False, and nothing shown, while such a window is open already.
bool showMediaProperties(QWidget* parent, const QString& lastStartedFile);

// Shows the about window modally, centred on the parent. False, and nothing shown, while an
// about window is open already.
bool showAbout(QWidget* parent);

}  // namespace reelvista::dialogs

#pragma once

#include <QString>

class QWidget;

namespace reelvista::dialogs {

class TAboutBox;
class TFrmMediaInfo;

// Opens the media properties window of the file the player started last, modal to the parent's
// window and centred on it, and returns at once; the window is destroyed when it closes. Null,
// and nothing shown, while such a window is open already.
TFrmMediaInfo* showMediaProperties(QWidget* parent, const QString& lastStartedFile);

// Opens the about window in the same way; null while one is open already.
TAboutBox* showAbout(QWidget* parent);

}  // namespace reelvista::dialogs

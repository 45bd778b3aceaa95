#pragma once

#include <QString>

namespace reelvista::platform {

// The folder the open dialogs start in: the one the user chose a file from last, kept in
// section "Dialogs" of "Reelvista.ini" in the settings folder (ending with the separator).
// The user's home folder until something was chosen, or when that folder is gone.
QString lastDialogFolder(const QString& settingsFolder);
// Keeps the folder of the chosen file (or the folder itself). False when the settings file
// cannot be written; the folder then holds for this run only.
bool rememberDialogFolder(const QString& settingsFolder, const QString& chosen);

}  // namespace reelvista::platform

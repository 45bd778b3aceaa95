#pragma once

#include <QString>
#include <QUrl>

#include "dialogs/HelpSettings.h"
#include "platform/ProgramPaths.h"

namespace reelvista::dialogs {

// The help page "Index.htm" in the program folder.
inline constexpr QLatin1String kHelpPageName{"Index.htm"};

// The help page's address in the given program folder (ending with the path separator).
QUrl helpPageUrl(const QString& programFolder);

// The home page's address; invalid unless the setting is an http or https address, so that a
// setting cannot start a program.
QUrl homePageUrl(const HelpSettings& settings);

// A new message to the author with the subject "Reelvista"; invalid without an address.
QUrl authorMailUrl(const HelpSettings& settings);

// Each opens its address with the desktop's handler (QDesktopServices, whose handlers tests
// can replace). False when nothing could be opened; a missing help page, browser or mail
// program is left to the desktop.
bool openHelp(const QString& programFolder = platform::programPaths().dataFolder);
bool openHomePage(const QString& programFolder = platform::programPaths().settingsFolder);
bool openAuthorMail(const QString& programFolder = platform::programPaths().settingsFolder);

}  // namespace reelvista::dialogs

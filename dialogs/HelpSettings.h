#pragma once

#include <QLatin1String>
#include <QString>

namespace reelvista::dialogs {

// The program's settings file in its folder; the help commands read section "Help" of it.
inline constexpr QLatin1String kSettingsFileName{"Reelvista.ini"};
inline constexpr QLatin1String kHelpSection{"Help"};
inline constexpr QLatin1String kHomePageKey{"HomePage"};
inline constexpr QLatin1String kAuthorMailKey{"AuthorMail"};

inline constexpr QLatin1String kDefaultHomePage{"https://reelvista.example.com/"};
inline constexpr QLatin1String kDefaultAuthorMail{"author@reelvista.example.com"};

struct HelpSettings {
    QString homePage;    // the product's home page address
    QString authorMail;  // the author's mail address
};

// The settings of the file in the given program folder (ending with the path separator);
// the defaults for a missing file, key or empty value.
HelpSettings loadHelpSettings(const QString& programFolder);

}  // namespace reelvista::dialogs

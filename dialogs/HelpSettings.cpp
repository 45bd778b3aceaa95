/*
 * Starts from the built-in defaults and replaces each one separately when the ini file holds a
 * non-empty value for it, so a file with just one of the keys still leaves the other setting
 * usable.
 */
#include "dialogs/HelpSettings.h"

#include "platform/IniFile.h"

namespace reelvista::dialogs {

HelpSettings loadHelpSettings(const QString& programFolder) {
    HelpSettings settings{kDefaultHomePage, kDefaultAuthorMail};
    platform::IniFile file;
    if (!file.load(programFolder + kSettingsFileName))
        return settings;
    const auto read = [&](QLatin1String key, QString& value) {
        const std::optional<QString> stored = file.value(kHelpSection, key);
        if (stored && !stored->isEmpty())
            value = *stored;
    };
    read(kHomePageKey, settings.homePage);
    read(kAuthorMailKey, settings.authorMail);
    return settings;
}

}  // namespace reelvista::dialogs

/*
 * Turns the ini file's values, or a text naming a library, into a location. Both ways use
 * parseServerAddress for servers and hand its problem text back instead of throwing.
 */
#include "library/LibrarySettings.h"

#include "library/LibraryFiles.h"
#include "platform/IniFile.h"

namespace reelvista::library {

namespace {

bool looksLikeAddress(const QString& text) {
    return text.contains(QLatin1String("://"));
}

}  // namespace

LibrarySettings loadLibrarySettings(const QString& settingsFolder, const QString& libraryFolder) {
    LibrarySettings settings;
    // Set before the ini file is read, so each early or failed outcome below still has the local
    // file as its location.
    settings.location = LibraryLocation::file(connectionText(libraryFolder));
    platform::IniFile ini;
    if (!ini.load(settingsFolder + kLibrarySettingsFile))
        return settings;
    const QString server = ini.value(kLibrarySection, QStringLiteral("Server")).value_or(QString());
    if (!server.trimmed().isEmpty()) {
        // Any text that is not blank is parsed as an address, so a file path here is not quietly
        // accepted as one, unlike in locationFromText, where text without "://" is a path.
        const ServerAddressParse parsed = parseServerAddress(server);
        if (parsed.address)
            settings.location = LibraryLocation::server(*parsed.address);
        else
            settings.serverProblem =
                QStringLiteral("Reelvista.ini 的 [Library] Server= 设置有误：") + parsed.problem;
    }
    settings.pathMap =
        PathMap::parse(ini.value(kLibrarySection, QStringLiteral("PathMap")).value_or(QString()));
    return settings;
}

LocationParse locationFromText(const QString& text) {
    if (!looksLikeAddress(text))
        return {LibraryLocation::file(text), {}};
    const ServerAddressParse parsed = parseServerAddress(text);
    if (!parsed.address)
        return {{}, parsed.problem};
    return {LibraryLocation::server(*parsed.address), {}};
}

}  // namespace reelvista::library

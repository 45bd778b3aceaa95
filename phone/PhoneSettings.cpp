/*
 * Reads the request page's settings from the ini file and writes single ones back. A missing file
 * gives the defaults, and a bad port or PIN is described in `problem` rather than ending the load.
 * Both save functions go through saveValue(), which loads the file first so that its other entries
 * are kept.
 */
#include "phone/PhoneSettings.h"

#include "platform/IniFile.h"

namespace reelvista::phone {

namespace {

const QString kSettingsFile = QStringLiteral("Reelvista.ini");

bool saveValue(const QString& settingsFolder, const QString& key, const QString& value) {
    platform::IniFile ini;
    // The two are joined as they are, so settingsFolder has to end with a separator.
    const QString file = settingsFolder + kSettingsFile;
    ini.load(file);  // a missing file is made
    // An absent key equals no value, not even an empty one, so it is still written.
    if (ini.value(kPhoneSection, key) == value)
        return true;
    ini.setValue(kPhoneSection, key, value);
    return ini.save(file);
}

}  // namespace

PhoneSettings loadPhoneSettings(const QString& settingsFolder) {
    PhoneSettings settings;
    platform::IniFile ini;
    if (!ini.load(settingsFolder + kSettingsFile))
        return settings;
    settings.enabled = ini.value(kPhoneSection, QStringLiteral("Enabled")) == QLatin1String("1");
    if (const auto port = ini.value(kPhoneSection, QStringLiteral("Port"));
        port && !port->isEmpty()) {
        bool ok = false;
        const uint number = port->toUInt(&ok);
        // "70000" parses but is out of range, so the port stays 8330 and the text is reported; "0"
        // is accepted.
        if (ok && number <= 65535)
            settings.port = quint16(number);
        else
            settings.problem =
                QStringLiteral("Reelvista.ini 的 [Phone] Port= 不是端口号：") + *port;
    }
    settings.address = ini.value(kPhoneSection, QStringLiteral("Address")).value_or(QString());
    settings.pin =
        HostPin::fromStored(ini.value(kPhoneSection, QStringLiteral("Pin")).value_or(QString()));
    if (settings.pin.unreadable()) {
        if (!settings.problem.isEmpty())
            settings.problem += QLatin1Char('\n');
        settings.problem += QStringLiteral(
            "Reelvista.ini 的 [Phone] Pin= 读不出来：请在这个窗口里重新设置主持人密码。");
    }
    return settings;
}

bool savePhoneEnabled(const QString& settingsFolder, bool enabled) {
    return saveValue(settingsFolder, QStringLiteral("Enabled"),
                     enabled ? QStringLiteral("1") : QStringLiteral("0"));
}

bool savePhonePin(const QString& settingsFolder, const HostPin& pin) {
    return saveValue(settingsFolder, QStringLiteral("Pin"), pin.stored());
}

}  // namespace reelvista::phone

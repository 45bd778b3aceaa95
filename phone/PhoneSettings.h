#pragma once

#include <QString>

#include "phone/HostPin.h"

namespace reelvista::phone {

// The request page's settings: section "Phone" of "Reelvista.ini" in the settings folder.
// "Enabled=1" keeps the page on from one run to the next; "Port=" is the port it listens on;
// "Address=" names the one address it listens on (every address of the machine when empty);
// "Pin=" is the salted digest of the host's PIN (none when empty).
struct PhoneSettings {
    static constexpr quint16 kDefaultPort = 8330;

    bool enabled = false;
    quint16 port = kDefaultPort;
    QString address;
    HostPin pin;
    // Why a value could not be read, for the user; the default stands in for it.
    QString problem;
};

inline constexpr QLatin1String kPhoneSection{"Phone"};

PhoneSettings loadPhoneSettings(const QString& settingsFolder);
// Write one value each, leaving the rest of the file as it is; false when it cannot be written.
bool savePhoneEnabled(const QString& settingsFolder, bool enabled);
bool savePhonePin(const QString& settingsFolder, const HostPin& pin);

}  // namespace reelvista::phone

/*
 * Turns a root key into its full registry name; a value outside the enumeration passes the switch
 * and gives a null string.
 */
#include "platform/Registry.h"

namespace reelvista::platform {

QString rootKeyName(RootKey root) {
    switch (root) {
        case RootKey::ClassesRoot:
            return QStringLiteral("HKEY_CLASSES_ROOT");
        case RootKey::CurrentUser:
            return QStringLiteral("HKEY_CURRENT_USER");
        case RootKey::LocalMachine:
            return QStringLiteral("HKEY_LOCAL_MACHINE");
    }
    return QString();
}

}  // namespace reelvista::platform

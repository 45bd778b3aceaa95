#pragma once

#include <QString>

#include <memory>

namespace reelvista::platform {

enum class RootKey { ClassesRoot, CurrentUser, LocalMachine };

// "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE".
QString rootKeyName(RootKey root);

// An open key of the registry; destroying it closes the key.
class RegistryKey {
  public:
    virtual ~RegistryKey() = default;

    // An empty name writes the key's default value. Throws PlatformError.
    virtual void writeString(const QString& name, const QString& value) = 0;
    virtual void writeInteger(const QString& name, qint32 value) = 0;
};

// The settings tree of keys and values that the program shares with the desktop. Key paths
// are separated by backslashes; a leading backslash is allowed. Key and value names are
// compared without regard to case.
class Registry {
  public:
    virtual ~Registry() = default;

    // Opens the key, creating it and its parents when missing. Throws PlatformError.
    virtual std::unique_ptr<RegistryKey> openKey(RootKey root, const QString& path) = 0;
    // Deletes the key with its values and sub-keys; a missing key is no error. Throws
    // PlatformError.
    virtual void deleteKey(RootKey root, const QString& path) = 0;
};

}  // namespace reelvista::platform

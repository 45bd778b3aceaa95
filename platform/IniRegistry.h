#pragma once

#include <QString>

#include "platform/IniFile.h"
#include "platform/Registry.h"

namespace reelvista::platform {

inline constexpr QLatin1String kRegistryFileName{"registry.ini"};

// The registry kept in one INI file: a section per key, named by its root and path
// ("[HKEY_CURRENT_USER\Software\Classes\.VOB]"), a line per value, the default value under
// the name "@" and integers in decimal. Every change is written to the file at once.
class IniRegistry : public Registry {
  public:
    explicit IniRegistry(QString storeFile);

    // "registry.ini" in the program's settings folder, beside its other settings; empty without
    // one, and then every use of the store fails.
    static QString userStoreFile();

    std::unique_ptr<RegistryKey> openKey(RootKey root, const QString& path) override;
    void deleteKey(RootKey root, const QString& path) override;

    const QString& storeFile() const { return storeFile_; }

    // Reads a value as stored; for tests and diagnostics.
    std::optional<QString> storedValue(RootKey root, const QString& path,
                                       const QString& name) const;

  private:
    friend class IniRegistryKey;

    IniFile load() const;
    void save(const IniFile& store) const;
    void writeValue(const QString& section, const QString& name, const QString& value);

    QString storeFile_;
};

// The section of a key: the root's name and the path's parts, joined by backslashes.
QString registrySection(RootKey root, const QString& path);

}  // namespace reelvista::platform

/*
 * Emulates registry keys and values on top of IniFile. openKey makes the section if needed and
 * returns a key object that holds just the registry and the section's name; its writes go back
 * through writeValue. Nothing is cached: each change loads the store file, edits it and saves it,
 * so open keys build on one another's writes. Failures are thrown as PlatformError.
 */
#include "platform/IniRegistry.h"

#include <QDir>
#include <QFileInfo>

#include "platform/PlatformError.h"
#include "platform/ProgramPaths.h"

namespace reelvista::platform {

namespace {

const QString kDefaultValueName = QStringLiteral("@");

bool hasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// A value's name in the file. A line of the file cannot hold a name that contains "=" or a
// line break, nor one that the reader would take for a section or a comment.
QString storedName(const QString& name) {
    if (name.isEmpty())
        return kDefaultValueName;
    // The reader trims names, so one with outer blanks could not be found again, and a literal @
    // would collide with the default value.
    const QString trimmed = name.trimmed();
    if (trimmed != name || name == kDefaultValueName || name.contains(QLatin1Char('=')) ||
        hasLineBreak(name) || name.startsWith(QLatin1Char('[')) ||
        name.startsWith(QLatin1Char(';')) || name.startsWith(QLatin1Char('#')))
        throw PlatformError(QStringLiteral("注册表值名称无效: %1").arg(name));
    return name;
}

}  // namespace

// Refers to the registry without owning it, so a key must not be used once the IniRegistry that
// opened it is gone.
class IniRegistryKey : public RegistryKey {
  public:
    IniRegistryKey(IniRegistry& registry, QString section)
        : registry_(registry), section_(std::move(section)) {}

    void writeString(const QString& name, const QString& value) override {
        if (hasLineBreak(value))
            throw PlatformError(QStringLiteral("注册表值不能包含换行: %1").arg(name));
        registry_.writeValue(section_, storedName(name), value);
    }

    void writeInteger(const QString& name, qint32 value) override {
        registry_.writeValue(section_, storedName(name), QString::number(value));
    }

  private:
    IniRegistry& registry_;
    QString section_;
};

QString registrySection(RootKey root, const QString& path) {
    QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    parts.prepend(rootKeyName(root));
    return parts.join(QLatin1Char('\\'));
}

IniRegistry::IniRegistry(QString storeFile) : storeFile_(std::move(storeFile)) {}

QString IniRegistry::userStoreFile() {
    const QString folder = programPaths().settingsFolder;
    return folder.isEmpty() ? QString() : folder + kRegistryFileName;
}

std::unique_ptr<RegistryKey> IniRegistry::openKey(RootKey root, const QString& path) {
    const QString section = registrySection(root, path);
    // The reader ends a header at its first closing bracket, so such a key would come back under a
    // shortened name.
    if (section.contains(QLatin1Char(']')) || hasLineBreak(section))
        throw PlatformError(QStringLiteral("注册表项名称无效: %1").arg(path));
    IniFile store = load();
    if (!store.hasSection(section)) {
        store.addSection(section);
        save(store);
    }
    return std::make_unique<IniRegistryKey>(*this, section);
}

void IniRegistry::deleteKey(RootKey root, const QString& path) {
    const QString section = registrySection(root, path);
    // The added backslash limits the prefix match to subkeys: deleting Classes\.VOB also takes
    // Classes\.VOB\shell but leaves Classes\.VOBX.
    const QString below = section + QLatin1Char('\\');
    IniFile store = load();
    bool changed = false;
    for (const QString& name : store.sections()) {
        if (name.compare(section, Qt::CaseInsensitive) == 0 ||
            name.startsWith(below, Qt::CaseInsensitive)) {
            store.removeSection(name);
            changed = true;
        }
    }
    // Deleting a key that does not exist is no error and causes no write.
    if (changed)
        save(store);
}

std::optional<QString> IniRegistry::storedValue(RootKey root, const QString& path,
                                                const QString& name) const {
    return load().value(registrySection(root, path), name.isEmpty() ? kDefaultValueName : name);
}

IniFile IniRegistry::load() const {
    // A relative path would land in whatever folder the program runs in.
    if (!QDir::isAbsolutePath(storeFile_))
        throw PlatformError(QStringLiteral("找不到用户的设置文件夹"));
    IniFile store;
    // A store that is not there yet reads as empty. One that exists but cannot be read throws,
    // because the next save would otherwise replace its content.
    if (QFileInfo::exists(storeFile_) && !store.load(storeFile_))
        throw PlatformError(QStringLiteral("无法读取注册表文件 %1").arg(storeFile_));
    return store;
}

void IniRegistry::save(const IniFile& store) const {
    if (!QDir().mkpath(QFileInfo(storeFile_).path()) || !store.save(storeFile_))
        throw PlatformError(QStringLiteral("无法写入注册表文件 %1").arg(storeFile_));
}

void IniRegistry::writeValue(const QString& section, const QString& name, const QString& value) {
    IniFile store = load();
    store.setValue(section, name, value);
    save(store);
}

}  // namespace reelvista::platform

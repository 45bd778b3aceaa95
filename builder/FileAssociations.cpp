/*
 * Registers the program for a fixed set of extensions by writing values under the current user's
 * keys and the classes root. Every value but the icon is required: a failing write leaves by
 * exception, the values written before it stay, and the shell is not told. The extensions point to
 * a class named after the program, and that class holds the open command.
 */
#include "builder/FileAssociations.h"

#include "platform/AssociationNotifier.h"
#include "platform/PlatformError.h"
#include "platform/Registry.h"

namespace reelvista::builder {

namespace {

using platform::RootKey;

// The paths end with a backslash, so an extension or program name is appended directly, as in
// "\Software\Classes\.VOB".
const QString kFileExts =
    QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\");
const QString kUserClasses = QStringLiteral("\\Software\\Classes\\");
const QString kOpenCommand = QStringLiteral("\\shell\\open\\command");

// Opens the key, writes one value and closes the key again.
void writeValue(platform::Registry& registry, RootKey root, const QString& path,
                const QString& name, const QString& value) {
    const auto key = registry.openKey(root, path);
    key->writeString(name, value);
}

}  // namespace

QStringList associatedExtensions() {
    return {QStringLiteral(".VOB"), QStringLiteral(".DAT"), QStringLiteral(".MKV")};
}

QString associationCommand(const QString& programFolder) {
    // The quotes keep a path with spaces in one piece, both for the program and for the file that
    // the shell puts in place of %1.
    return associationIcon(programFolder) + QStringLiteral(" \"%1\"");
}

QString associationIcon(const QString& programFolder) {
    // Nothing is put between folder and name, so the folder must bring its own trailing separator.
    return QLatin1Char('"') + programFolder + kAssociatedProgram + QLatin1Char('"');
}

void writeFileAssociations(platform::Registry& registry, platform::AssociationNotifier& shell,
                           const QString& programFolder) {
    const QString program = kAssociatedProgram;
    const QString command = associationCommand(programFolder);
    const QStringList extensions = associatedExtensions();
    for (const QString& extension : extensions) {
        writeValue(registry, RootKey::CurrentUser, kFileExts + extension,
                   QStringLiteral("Application"), program);
        // The empty name addresses the key's default value, which for an extension names the class
        // that handles it.
        writeValue(registry, RootKey::CurrentUser, kUserClasses + extension, QString(), program);
    }
    writeValue(registry, RootKey::CurrentUser,
               kUserClasses + QStringLiteral("Applications\\") + program + kOpenCommand, QString(),
               command);
    writeValue(registry, RootKey::CurrentUser, kUserClasses + program + kOpenCommand, QString(),
               command);
    writeValue(registry, RootKey::ClassesRoot, QLatin1Char('\\') + program + kOpenCommand,
               QString(), command);
    // By now the class has its open command, so the extension never points to a class without one.
    for (const QString& extension : extensions)
        writeValue(registry, RootKey::ClassesRoot, extension, QString(), program);
    try {
        writeValue(registry, RootKey::ClassesRoot,
                   QLatin1Char('\\') + program + QStringLiteral("\\DefaultIcon"), QString(),
                   associationIcon(programFolder));
    } catch (const platform::PlatformError&) {
        // The associations open files without the icon.
    }
    // Reached only when every required write succeeded; without this call the shell may go on
    // using the associations it has cached.
    shell.associationsChanged(extensions);
}

}  // namespace reelvista::builder

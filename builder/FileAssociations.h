#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>

namespace reelvista::platform {
class AssociationNotifier;
class Registry;
}  // namespace reelvista::platform

namespace reelvista::builder {

// The program's name in the associations: fixed, whatever the running file is called.
inline constexpr QLatin1String kAssociatedProgram{"Reelvista.exe"};

// ".VOB", ".DAT", ".MKV", in the order in which they are written.
QStringList associatedExtensions();

// "\"<programFolder>Reelvista.exe\" \"%1\"": how the shell opens a file with the program.
QString associationCommand(const QString& programFolder);
// "\"<programFolder>Reelvista.exe\"".
QString associationIcon(const QString& programFolder);

// Registers the program as the handler of the three extensions and tells the shell. The
// first failing write ends the work with its PlatformError; only the icon's may fail.
void writeFileAssociations(platform::Registry& registry, platform::AssociationNotifier& shell,
                           const QString& programFolder);

}  // namespace reelvista::builder

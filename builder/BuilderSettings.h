#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <optional>

namespace reelvista::builder {

// The builder's settings file in the program's folder: one section, one key, the exclusion
// list as its value.
inline constexpr QLatin1String kBuilderSettingsFileName{"AutoBuild.ini"};
inline constexpr QLatin1String kExclusionSection{"Filter"};
inline constexpr QLatin1String kExclusionKey{"FileExt"};

// The settings file in the given program folder (ending with the path separator).
QString builderSettingsFile(const QString& programFolder);

// The stored exclusion list; nothing when the settings file does not exist or cannot be
// read. A missing key gives an empty list.
std::optional<QStringList> loadExclusionList(const QString& settingsFile);

// Stores the exclusion list, creating the settings file on the first save. False when
// nothing was stored (a file that exists but cannot be read is left as it is).
bool storeExclusionList(const QString& settingsFile, const QStringList& entries);

}  // namespace reelvista::builder

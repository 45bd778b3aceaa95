#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <optional>

namespace reelvista::builder {

// Selects the DVD name marker files of a folder: "_" + title + ".DVD", in any letter case.
inline constexpr QLatin1String kMarkerMask{"_*.DVD"};
// The DVD-Video start file that a DVD folder's movie row points at.
inline constexpr QLatin1String kDvdStartFile{"VIDEO_TS.IFO"};

// The part of a file name from its last "." on, dot included; empty without a dot.
QString extensionOf(const QString& fileName);
// A movie's title: the file name without its last extension.
QString titleOf(const QString& fileName);
// A DVD's title: the marker name without its first character and its last four.
QString titleOfMarker(const QString& markerName);

// The marker files among a folder's file names, in listing order.
QStringList markersAmong(const QStringList& fileNames);

// The name of the folder's DVD start file as it is spelt on disk, when the folder holds it as
// a file (the name is compared without regard to case, as discs copied here are often in
// lower case); the exact spelling wins over other spellings.
std::optional<QString> dvdStartFileIn(const QString& folder, const QStringList& fileNames);

}  // namespace reelvista::builder

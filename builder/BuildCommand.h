#pragma once

#include <QStringList>

class QTextStream;

namespace reelvista::builder {

// Exit statuses of the headless build.
inline constexpr int kBuildSucceeded = 0;
inline constexpr int kBuildFailed = 1;
inline constexpr int kUsageError = 2;

// The headless build:
//   reelvista-build [--database FILE|postgresql://user@host:port/db] [--exclude .EXT]...
//   MAINFOLDER...
// Runs the library build without pauses. Without --database it builds the library that
// "Reelvista.ini" names (a server's, or the file in the program's folder); without --exclude it
// takes the exclusion list from the builder's settings file when that exists. One progress line per
// genre folder goes to `progress`, the summary line to `out`, errors and usage to `progress` as
// well.
int runBuildCommand(const QStringList& arguments, QTextStream& out, QTextStream& progress);

}  // namespace reelvista::builder

#pragma once

#include <QString>

namespace reelvista::platform {

// What decides where the program keeps its files. Every folder ends with '/'.
struct PathFacts {
    // The folder of the running executable.
    QString programFolder;
    bool programFolderWritable = false;
    // <prefix>/share/reelvista/ of an installed program (the executable in <prefix>/bin beside
    // that folder); empty for a build folder or a portable copy.
    QString installedDataFolder;
    // The user's data and config homes ($XDG_DATA_HOME, $XDG_CONFIG_HOME or their defaults);
    // empty when the user has none.
    QString userDataHome;
    QString userConfigHome;
};

// The folder of each of the program's files, each ending with '/'.
struct ProgramPaths {
    QString programFolder;
    // The library "MovieDataBaseEN.db" and its compaction copy.
    QString libraryFolder;
    // "AutoBuild.ini", "remote control key.ini" and "Reelvista.ini".
    QString settingsFolder;
    // Read only: "Index.htm" with the help pages, the intro and the start clip.
    QString dataFolder;
    // The library and the settings live in the user's own folders, made on first use.
    bool perUser = false;
    bool installed = false;
};

// A build folder or a portable copy that can be written keeps every file beside the program.
// An installed program, or one in a folder that cannot be written, keeps the library in
// <data home>/reelvista/ and the settings in <config home>/reelvista/; an installed program
// reads its data from <prefix>/share/reelvista/. A missing user home leaves its folders empty.
ProgramPaths decideProgramPaths(const PathFacts& facts);

// <prefix>/share/reelvista/ when the program folder is <prefix>/bin/ and that folder exists;
// empty otherwise.
QString installedDataFolderOf(const QString& programFolder);

// The facts of the running executable and user. Without $HOME and XDG variables the home
// folder of the user's account stands in.
PathFacts currentPathFacts();

// The paths of this run, decided on first use.
const ProgramPaths& programPaths();

// Keeps this run's settings in the folder (ending with '/') instead of the one decided from the
// executable: test programs running at once from one build folder each keep their own. Takes
// effect only before the first programPaths().
void keepSettingsIn(const QString& folder);

// Makes the user's folders of per-user paths; nothing for paths beside the program. Returns
// the problem as a text for the user, empty when both folders are there and can be written.
// Never removes or replaces anything.
QString prepareUserFolders(const ProgramPaths& paths);

}  // namespace reelvista::platform

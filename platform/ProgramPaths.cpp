/*
 * Works out once per run where the program, its library, its settings and its read-only data live.
 * currentPathFacts() asks the system, decideProgramPaths() turns those facts into folders without
 * touching the disk, and programPaths() caches the outcome for the rest of the run. Deciding
 * creates nothing: prepareUserFolders() makes the per-user folders as a separate step. An empty
 * path stands for a missing home throughout and only becomes an error text there.
 */
#include "platform/ProgramPaths.h"

#include <QDir>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

#include "platform/ProgramFolder.h"
#include "platform/XdgFolders.h"

namespace reelvista::platform {

namespace {

const QString kFolderName = QStringLiteral("reelvista");

// An empty path stays empty; adding the separator would turn a missing folder into the file
// system's root.
QString asFolder(const QString& path) {
    if (path.isEmpty())
        return path;
    const QString clean = QDir::cleanPath(path);
    return clean.endsWith(QLatin1Char('/')) ? clean : clean + QLatin1Char('/');
}

// Set by keepSettingsIn(); empty: the settings folder follows from the executable.
QString& settingsFolderOfThisRun() {
    // Constructed on the first call, so callers during static initialization find a valid string
    // too.
    static QString folder;
    return folder;
}

QString ownFolderIn(const QString& home) {
    return home.isEmpty() ? QString() : asFolder(home + QLatin1Char('/') + kFolderName);
}

// The account's home folder, for a process started without $HOME.
QString accountHome() {
    const passwd* account = ::getpwuid(::getuid());
    if (account == nullptr || account->pw_dir == nullptr || account->pw_dir[0] != '/')
        return QString();
    // Copied at once, because a later getpwuid() may overwrite the record it returned.
    return QDir::cleanPath(QString::fromLocal8Bit(account->pw_dir));
}

// With an empty folder and the account home /home/ann, ".config" gives /home/ann/.config. A home
// that is the root counts as none.
QString userHomeOr(const QString& folder, const char* belowHome) {
    if (!folder.isEmpty())
        return folder;
    const QString home = accountHome();
    if (home.isEmpty() || QDir(home).isRoot())
        return QString();
    return home + QLatin1Char('/') + QLatin1String(belowHome);
}

QString prepareFolder(const QString& folder) {
    if (folder.isEmpty())
        return QStringLiteral(
            "找不到用户的主文件夹，电影数据库和设置无法保存。\n"
            "请以有主文件夹的用户身份启动 Reelvista。");
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return QStringLiteral(
                   "%1 不是文件夹，电影数据库和设置无法保存。\n"
                   "请把这个文件移走或改名，然后重新启动 Reelvista。")
            .arg(folder);
    if (!QDir().mkpath(folder))
        return QStringLiteral(
                   "无法创建文件夹 %1，电影数据库和设置无法保存。\n"
                   "请检查它上一级文件夹的权限和磁盘空间，然后重新启动 Reelvista。")
            .arg(folder);
    // mkpath() also succeeds for a folder that already exists, so its permissions need their own
    // check.
    if (!QFileInfo(folder).isWritable())
        return QStringLiteral(
                   "文件夹 %1 不能写入，电影数据库和设置无法保存。\n"
                   "请让这个文件夹可以写入（例如在终端里输入 chmod u+w 加上文件夹的路径），"
                   "然后重新启动 Reelvista。")
            .arg(folder);
    return QString();
}

}  // namespace

QString installedDataFolderOf(const QString& programFolder) {
    const QDir bin(programFolder);
    if (bin.dirName() != QLatin1String("bin"))
        return QString();
    // For /usr/bin/ this is /usr/bin/../share/reelvista, which asFolder() cleans to
    // /usr/share/reelvista/.
    const QString share = bin.absoluteFilePath(QStringLiteral("../share/") + kFolderName);
    return QFileInfo(share).isDir() ? asFolder(share) : QString();
}

ProgramPaths decideProgramPaths(const PathFacts& facts) {
    ProgramPaths paths;
    paths.programFolder = asFolder(facts.programFolder);
    paths.installed = !facts.installedDataFolder.isEmpty();
    // An installed program is per-user even when its own folder happens to be writable, as when
    // root starts it.
    paths.perUser = paths.installed || !facts.programFolderWritable;
    paths.dataFolder = paths.installed ? asFolder(facts.installedDataFolder) : paths.programFolder;
    if (paths.perUser) {
        paths.libraryFolder = ownFolderIn(facts.userDataHome);
        paths.settingsFolder = ownFolderIn(facts.userConfigHome);
    } else {
        paths.libraryFolder = paths.programFolder;
        paths.settingsFolder = paths.programFolder;
    }
    return paths;
}

PathFacts currentPathFacts() {
    PathFacts facts;
    facts.programFolder = programFolder();
    facts.programFolderWritable = QFileInfo(facts.programFolder).isWritable();
    facts.installedDataFolder = installedDataFolderOf(facts.programFolder);
    facts.userDataHome = userHomeOr(userDataFolder(), ".local/share");
    facts.userConfigHome = userHomeOr(userConfigFolder(), ".config");
    return facts;
}

const ProgramPaths& programPaths() {
    static const ProgramPaths paths = [] {
        ProgramPaths decided = decideProgramPaths(currentPathFacts());
        // Replaces the settings folder alone; perUser and the library folder stay as decided.
        if (!settingsFolderOfThisRun().isEmpty())
            decided.settingsFolder = settingsFolderOfThisRun();
        return decided;
    }();
    return paths;
}

void keepSettingsIn(const QString& folder) {
    // An empty folder clears the override.
    settingsFolderOfThisRun() = asFolder(folder);
}

QString prepareUserFolders(const ProgramPaths& paths) {
    if (!paths.perUser)
        return QString();
    // Stops at the first problem, so a bad library folder hides one in the settings folder until
    // the next call.
    for (const QString& folder : {paths.libraryFolder, paths.settingsFolder}) {
        const QString problem = prepareFolder(folder);
        if (!problem.isEmpty())
            return problem;
    }
    return QString();
}

}  // namespace reelvista::platform

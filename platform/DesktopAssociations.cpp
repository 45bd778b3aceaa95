/*
 * Offers the program as an opener of .VOB, .DAT and .MKV files by writing files below the user's
 * config and data folders. forCurrentUser gathers the paths and picks an entry choice from where
 * the executable lies. associationsChanged then turns extensions into MIME types, settles the
 * desktop entry, adds the Video CD type and updates mimeapps.list. The cache tools run last
 * because they read what was written before. The free functions further down build the text of the
 * entry and of the lists, and failed writes reach the caller as PlatformError.
 */
#include "platform/DesktopAssociations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "platform/IniFile.h"
#include "platform/PlatformError.h"
#include "platform/ProgramPaths.h"
#include "platform/SafeFile.h"
#include "platform/XdgFolders.h"

namespace reelvista::platform {

namespace {

// A Video CD's movie file is an MPEG stream in a RIFF "CDXA" wrapper. The type is matched by
// that content only, so that other programs' ".dat" files keep their own types.
const QString kMimePackage = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
    "  <mime-type type=\"%1\">\n"
    "    <comment>Video CD movie</comment>\n"
    "    <comment xml:lang=\"zh_CN\">VCD 影片</comment>\n"
    "    <sub-class-of type=\"video/mpeg\"/>\n"
    "    <magic priority=\"60\">\n"
    "      <match type=\"string\" offset=\"0\" value=\"RIFF\">\n"
    "        <match type=\"string\" offset=\"8\" value=\"CDXA\"/>\n"
    "      </match>\n"
    "    </magic>\n"
    "  </mime-type>\n"
    "</mime-info>\n");

const QString kAddedAssociations = QStringLiteral("Added Associations");

// Makes missing parent folders first, then replaces the content, and throws when either fails.
// When mkpath is what failed, reason is still empty, and trimmed() drops the blank this leaves at
// the end of the message.
void writeTextFile(const QString& path, const QString& text) {
    QString reason;
    if (!QDir().mkpath(QFileInfo(path).path()) || !replaceFileContent(path, text.toUtf8(), &reason))
        throw PlatformError(QStringLiteral("无法写入文件 %1 %2").arg(path, reason).trimmed());
}

// Whether the file is a desktop entry that this program wrote for the user.
bool isOwnUserEntry(const QString& path) {
    // The GenericName line is the mark, so it must stay equal to the one desktopEntryText writes.
    // A missing or unreadable file counts as not our own, and associationsChanged then does not
    // remove it.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) &&
           file.readAll().contains(QStringLiteral("\nGenericName=电影播放器\n").toUtf8());
}

// A copy that is only passing through: one in the temporary folder, or the program of a build
// tree (CMake's cache lies in the tree's top folder, the program in it or one folder below).
bool isPassingCopy(const QString& executable) {
    const QString folder = QFileInfo(executable).absolutePath();
    // Links are resolved on both sides so that one folder reached by two paths compares equal.
    // canonicalPath() is empty for a folder that does not exist, and the cleaned path is used
    // then.
    const auto real = [](const QString& path) {
        const QString canonical = QDir(path).canonicalPath();
        return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
    };
    const QString temporary = real(QDir::tempPath());
    const QString canonical = real(folder);
    // The added slash keeps siblings out: with /tmp as the temporary folder, /tmp/x matches and
    // /tmpfiles does not.
    if (!temporary.isEmpty() &&
        (canonical == temporary || canonical.startsWith(temporary + QLatin1Char('/'))))
        return true;
    const QDir here(folder);
    return QFileInfo::exists(here.filePath(QStringLiteral("CMakeCache.txt"))) ||
           QFileInfo::exists(here.filePath(QStringLiteral("../CMakeCache.txt")));
}

// The desktop's tools run on their own; nobody waits for them.
void runQuietly(const QString& program, const QStringList& arguments) {
    // Started detached, the tool outlives this local object. Its output goes to the null device so
    // that it does not mix with the program's own.
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.startDetached();
}

}  // namespace

DesktopAssociations::DesktopAssociations(QString executable, QString configFolder,
                                         QString dataFolder)
    : executable_(std::move(executable)),
      configFolder_(std::move(configFolder)),
      dataFolder_(std::move(dataFolder)),
      runTool_(runQuietly) {}

DesktopAssociations DesktopAssociations::forCurrentUser() {
    const QString executable = QCoreApplication::applicationFilePath();
    DesktopAssociations associations(executable, userConfigFolder(), userDataFolder());
    associations.setEntryChoice(entryChoiceFor(executable, programPaths().installed,
                                               installedDesktopEntryExists(userDataFolder())));
    if (programPaths().installed)
        associations.setIcon(kInstalledIcon);
    return associations;
}

DesktopAssociations::EntryChoice DesktopAssociations::entryChoiceFor(const QString& executable,
                                                                     bool installed,
                                                                     bool installedEntryExists) {
    // These two win over the path check: a build tree run beside an installed program still gets
    // UseInstalledEntry, so its associations name the installed entry instead of being skipped.
    if (installed || installedEntryExists)
        return EntryChoice::UseInstalledEntry;
    return isPassingCopy(executable) ? EntryChoice::NoEntry : EntryChoice::WriteOwnEntry;
}

bool installedDesktopEntryExists(const QString& userDataFolder) {
    // standardLocations also lists the user's own applications folder, where the entry may be one
    // that associationsChanged wrote. Counting it would make a copy take its own entry for an
    // installed one and then remove it.
    const QString own = QDir::cleanPath(userDataFolder + QStringLiteral("/applications"));
    for (const QString& folder :
         QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        if (QDir::cleanPath(folder) != own &&
            QFileInfo::exists(QDir(folder).filePath(kDesktopEntryName)))
            return true;
    }
    return false;
}

QString DesktopAssociations::desktopEntryFile() const {
    return dataFolder_ + QStringLiteral("/applications/") + kDesktopEntryName;
}

QString DesktopAssociations::mimePackageFile() const {
    return dataFolder_ + QStringLiteral("/mime/packages/reelvista.xml");
}

QString DesktopAssociations::mimeAppsFile() const {
    return configFolder_ + QStringLiteral("/mimeapps.list");
}

void DesktopAssociations::associationsChanged(const QStringList& extensions) {
    // A copy passing through leaves nothing in the user's folders that would point at it.
    if (entryChoice_ == EntryChoice::NoEntry)
        return;
    // Checked before the first write, since a relative path would be resolved against the working
    // directory.
    if (!QDir::isAbsolutePath(configFolder_) || !QDir::isAbsolutePath(dataFolder_))
        throw PlatformError(QStringLiteral("找不到用户的设置文件夹"));
    QStringList mimeTypes;
    // Each type is kept once, in the order first met, so .vob and .VOB together give one
    // video/mpeg. Unknown extensions add nothing.
    for (const QString& extension : extensions) {
        for (const QString& type : mimeTypesOfExtension(extension)) {
            if (!mimeTypes.contains(type))
                mimeTypes.append(type);
        }
    }
    bool entriesChanged = false;
    // The own entry is written on every such call, even without any types, so that its Exec line
    // follows the executable to a new place.
    if (entryChoice_ == EntryChoice::WriteOwnEntry) {
        writeTextFile(desktopEntryFile(), desktopEntryText(executable_, mimeTypes, icon_));
        entriesChanged = true;
    } else if (isOwnUserEntry(desktopEntryFile())) {
        // An entry of an earlier copy would hide the installed program's in the menus.
        QFile::remove(desktopEntryFile());
        entriesChanged = true;
    }
    const bool videoCd = mimeTypes.contains(kVideoCdMimeType);
    if (videoCd)
        writeTextFile(mimePackageFile(), kMimePackage.arg(kVideoCdMimeType));

    // The program is offered for these types; which program opens them by default stays the
    // user's choice.
    IniFile mimeApps;
    // A missing file simply starts an empty list. One that exists but cannot be read stops here,
    // because saving would replace the user's other associations with ours alone.
    if (QFileInfo::exists(mimeAppsFile()) && !mimeApps.load(mimeAppsFile()))
        throw PlatformError(QStringLiteral("无法读取文件 %1").arg(mimeAppsFile()));
    const IniFile before = mimeApps;
    // For example, video/mpeg=other.desktop; becomes video/mpeg=reelvista.desktop;other.desktop;
    // and a second pass yields the same line.
    for (const QString& type : std::as_const(mimeTypes)) {
        mimeApps.setValue(
            kAddedAssociations, type,
            withEntryFirst(mimeApps.value(kAddedAssociations, type).value_or(QString()),
                           kDesktopEntryName));
    }
    // Comparing the lines leaves the user's file unwritten when the associations were already in
    // place.
    if (mimeApps.lines() != before.lines() &&
        (!QDir().mkpath(configFolder_) || !mimeApps.save(mimeAppsFile())))
        throw PlatformError(QStringLiteral("无法写入文件 %1").arg(mimeAppsFile()));

    if (videoCd)
        runTool_(QStringLiteral("update-mime-database"), {dataFolder_ + QStringLiteral("/mime")});
    if (entriesChanged)
        runTool_(QStringLiteral("update-desktop-database"),
                 {dataFolder_ + QStringLiteral("/applications")});
}

QStringList mimeTypesOfExtension(const QString& extension) {
    // The extension must include its dot: .vob gives video/mpeg, while VOB gives an empty list.
    const QString upper = extension.toUpper();
    if (upper == QLatin1String(".VOB"))
        return {QStringLiteral("video/mpeg")};
    if (upper == QLatin1String(".DAT"))
        return {kVideoCdMimeType};
    if (upper == QLatin1String(".MKV"))
        return {QStringLiteral("video/x-matroska")};
    return {};
}

// Escapes in two layers, the argument's quoting first and the entry's string escapes second. The
// path /opt/a$b 50% becomes "/opt/a\$b 50%" after the loop, then gets its percent sign doubled, as
// a single one would start a field code such as %F, and ends as "/opt/a\\$b 50%%".
QString desktopExecArgument(const QString& path) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    quoted.replace(QLatin1Char('%'), QLatin1String("%%"));
    // The Exec value is itself a string of the desktop entry, whose escapes come on top.
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    // These three must follow the doubling of backslashes; done earlier, the backslash of each new
    // escape would be doubled as well.
    quoted.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    quoted.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    quoted.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return quoted;
}

QString desktopEntryText(const QString& executable, const QStringList& mimeTypes,
                         const QString& icon) {
    QString types;
    for (const QString& type : mimeTypes)
        types += type + QLatin1Char(';');
    // One arg() call inserts all three values and does not search the inserted text again, so
    // digits after a percent sign in the path are not taken for a marker. %F is no numbered marker
    // and stays for the desktop to fill in.
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Reelvista\n"
               "GenericName=电影播放器\n"
               "Comment=电影库与播放器\n"
               "Exec=%1 %F\n"
               "Icon=%3\n"
               "Terminal=false\n"
               "Categories=AudioVideo;Video;Player;\n"
               "MimeType=%2\n")
        .arg(desktopExecArgument(executable), types, icon);
}

// Leaves the entry in the list exactly once and drops blanks and empty items: "a.desktop;
// reelvista.desktop;;b.desktop" gives "reelvista.desktop;a.desktop;b.desktop;". An empty list
// gives "reelvista.desktop;".
QString withEntryFirst(const QString& list, const QString& entry) {
    QString result = entry + QLatin1Char(';');
    for (const QString& item : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty() && trimmed != entry)
            result += trimmed + QLatin1Char(';');
    }
    return result;
}

}  // namespace reelvista::platform

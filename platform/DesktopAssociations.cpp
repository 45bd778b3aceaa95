#include "platform/DesktopAssociations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include "platform/IniFile.h"
#include "platform/PlatformError.h"
#include "platform/ProgramPaths.h"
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

const QString kDefaultApplications = QStringLiteral("Default Applications");
const QString kAddedAssociations = QStringLiteral("Added Associations");

constexpr int kToolTimeoutMs = 10000;

void writeTextFile(const QString& path, const QString& text) {
    QSaveFile file(path);
    if (!QDir().mkpath(QFileInfo(path).path()) || !file.open(QIODevice::WriteOnly) ||
        file.write(text.toUtf8()) < 0 || !file.commit())
        throw PlatformError(QStringLiteral("无法写入文件 %1").arg(path));
}

void runQuietly(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted())
        return;
    if (!process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
}

}  // namespace

DesktopAssociations::DesktopAssociations(QString executable, QString configFolder,
                                         QString dataFolder)
    : executable_(std::move(executable)),
      configFolder_(std::move(configFolder)),
      dataFolder_(std::move(dataFolder)),
      runTool_(runQuietly) {}

DesktopAssociations DesktopAssociations::forCurrentUser() {
    DesktopAssociations associations(QCoreApplication::applicationFilePath(), userConfigFolder(),
                                     userDataFolder());
    if (programPaths().installed)
        associations.setIcon(kInstalledIcon);
    return associations;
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
    if (!QDir::isAbsolutePath(configFolder_) || !QDir::isAbsolutePath(dataFolder_))
        throw PlatformError(QStringLiteral("找不到用户的设置文件夹"));
    QStringList mimeTypes;
    for (const QString& extension : extensions) {
        for (const QString& type : mimeTypesOfExtension(extension)) {
            if (!mimeTypes.contains(type))
                mimeTypes.append(type);
        }
    }
    writeTextFile(desktopEntryFile(), desktopEntryText(executable_, mimeTypes, icon_));
    const bool videoCd = mimeTypes.contains(kVideoCdMimeType);
    if (videoCd)
        writeTextFile(mimePackageFile(), kMimePackage.arg(kVideoCdMimeType));

    IniFile mimeApps;
    if (QFileInfo::exists(mimeAppsFile()) && !mimeApps.load(mimeAppsFile()))
        throw PlatformError(QStringLiteral("无法读取文件 %1").arg(mimeAppsFile()));
    for (const QString& type : std::as_const(mimeTypes)) {
        for (const QString& section : {kDefaultApplications, kAddedAssociations}) {
            mimeApps.setValue(section, type,
                              withEntryFirst(mimeApps.value(section, type).value_or(QString()),
                                             kDesktopEntryName));
        }
    }
    if (!QDir().mkpath(configFolder_) || !mimeApps.save(mimeAppsFile()))
        throw PlatformError(QStringLiteral("无法写入文件 %1").arg(mimeAppsFile()));

    if (videoCd)
        runTool_(QStringLiteral("update-mime-database"), {dataFolder_ + QStringLiteral("/mime")});
    runTool_(QStringLiteral("update-desktop-database"),
             {dataFolder_ + QStringLiteral("/applications")});
}

QStringList mimeTypesOfExtension(const QString& extension) {
    const QString upper = extension.toUpper();
    if (upper == QLatin1String(".VOB"))
        return {QStringLiteral("video/mpeg")};
    if (upper == QLatin1String(".DAT"))
        return {kVideoCdMimeType};
    if (upper == QLatin1String(".MKV"))
        return {QStringLiteral("video/x-matroska")};
    return {};
}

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

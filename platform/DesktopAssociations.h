#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <functional>

#include "platform/AssociationNotifier.h"

namespace reelvista::platform {

inline constexpr QLatin1String kDesktopEntryName{"reelvista.desktop"};
// The type of a Video CD's movie file (".DAT"), which the desktop's MIME database lacks.
inline constexpr QLatin1String kVideoCdMimeType{"video/x-vcd"};
// The desktop's own video icon, and the one an installed program brings into the icon theme.
inline constexpr QLatin1String kGenericVideoIcon{"video-x-generic"};
inline constexpr QLatin1String kInstalledIcon{"reelvista"};

// Makes the program the desktop's handler of the extensions for the current user: a desktop
// entry in the user's applications folder, a MIME package for the Video CD type, and the
// defaults of the user's mimeapps.list; then the desktop's caches are brought up to date.
// Nothing is written outside the two given folders, which must be absolute.
class DesktopAssociations : public AssociationNotifier {
  public:
    // Runs a desktop tool; a tool that is missing or fails is not an error.
    using ToolRunner = std::function<void(const QString& program, const QStringList& arguments)>;

    // configFolder and dataFolder stand for $XDG_CONFIG_HOME and $XDG_DATA_HOME.
    DesktopAssociations(QString executable, QString configFolder, QString dataFolder);

    // For the running executable and the user's own folders; an installed program's entry
    // shows the program's icon.
    static DesktopAssociations forCurrentUser();

    void setToolRunner(ToolRunner runner) { runTool_ = std::move(runner); }
    // The icon of the desktop entry: a theme icon's name or a file.
    void setIcon(QString icon) { icon_ = std::move(icon); }

    void associationsChanged(const QStringList& extensions) override;

    QString desktopEntryFile() const;
    QString mimePackageFile() const;
    QString mimeAppsFile() const;

  private:
    QString executable_;
    QString configFolder_;
    QString dataFolder_;
    ToolRunner runTool_;
    QString icon_ = kGenericVideoIcon;
};

// The MIME types of files with the extension (compared without regard to case); none for an
// extension the program does not know.
QStringList mimeTypesOfExtension(const QString& extension);

// The program's path as one argument of a desktop entry's Exec key, quoted and escaped.
QString desktopExecArgument(const QString& path);

// The desktop entry that opens files of the MIME types with the executable.
QString desktopEntryText(const QString& executable, const QStringList& mimeTypes,
                         const QString& icon = kGenericVideoIcon);

// A mimeapps.list value ("a.desktop;b.desktop;") with the entry moved to its front.
QString withEntryFirst(const QString& list, const QString& entry);

}  // namespace reelvista::platform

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

// Tells the desktop that the program can open files of the extensions, for the current user:
// an added association in the user's mimeapps.list (never a default: that stays the user's
// choice), a MIME package for the Video CD type, and, for a copy of the program that the user
// keeps outside the system's folders, a desktop entry in the user's applications folder; then
// the desktop's caches are brought up to date. Nothing is written outside the two given
// folders, which must be absolute.
class DesktopAssociations : public AssociationNotifier {
  public:
    enum class EntryChoice {
        // A copy kept outside the system's folders brings its own desktop entry.
        WriteOwnEntry,
        // The installed program's desktop entry is the one the associations name; an entry that
        // an earlier copy left in the user's folder is removed, as it would hide that one.
        UseInstalledEntry,
        // A build tree or a copy in the temporary folder writes nothing.
        NoEntry,
    };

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
    void setEntryChoice(EntryChoice choice) { entryChoice_ = choice; }
    EntryChoice entryChoice() const { return entryChoice_; }

    // The choice for a program at that path.
    static EntryChoice entryChoiceFor(const QString& executable, bool installed,
                                      bool installedEntryExists);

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
    EntryChoice entryChoice_ = EntryChoice::WriteOwnEntry;
};

// Whether a desktop entry of the program lies in one of the system's applications folders
// (other than the user's own, below the given data folder).
bool installedDesktopEntryExists(const QString& userDataFolder);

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

#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "builder/BuildObserver.h"
#include "builder/ExclusionList.h"
#include "builder/FolderListing.h"
#include "library/LibraryWriter.h"

namespace reelvista::library {
class LibraryConnection;
}

namespace reelvista::builder {

// Pauses that keep a window's build watchable; a build without a window takes none.
struct BuildPauses {
    std::chrono::milliseconds beforeMainFolder{0};
    std::chrono::milliseconds beforeGenreOrArtistFolder{0};
};

struct BuildSettings {
    // Folder paths without a trailing separator, walked in this order.
    QStringList mainFolders;
    ExclusionList exclusions;
    BuildPauses pauses;
    // Asked before each folder; true stops the build there, as a failure: the library stays
    // as it was.
    std::function<bool()> cancelled = {};
};

struct BuildResult {
    enum class Outcome { Finished, NoMainFolders, Failed };
    Outcome outcome = Outcome::Finished;
    // The database's own text when the build failed.
    QString errorText;
    int movies = 0;
    int genresAdded = 0;
    int artistsAdded = 0;
};

// The text of a build that was stopped before its end.
inline const QString kBuildCancelled = QStringLiteral("电影数据库的建立已中止。");
// Said after the text of a build that failed or was stopped.
inline const QString kOldLibraryKept = QStringLiteral("原来的电影数据库没有改变。");

// Rebuilds the library from the folder layout: compacts the library file, fills new tables
// beside the library in use by walking every main folder, and puts them in the library's place
// at the end, in one step that readers see whole. Levels below a main folder: 1 genre folders,
// 2 artist folders, 3 to 5 movie folders of the artist; deeper folders are not visited. A
// folder's own files come before its sub-folders; a folder holding a DVD name marker is one DVD
// movie. One build at a time fills a library; another one is refused.
class LibraryBuild {
  public:
    // The observer hears of the walk from the thread that runs the build; it is told when the
    // new library is in place, after which the library must be loaded again.
    LibraryBuild(library::LibraryConnection& connection, BuildObserver& observer);

    // Runs the whole build; it closes the connection at its end, also after a failure.
    BuildResult run(const BuildSettings& settings);

  private:
    enum class Placement { InGenreFolder, BelowArtist };
    class FolderOnPath;

    void compact();
    void walkMainFolder(int index, const QString& mainFolder);
    void walkGenreFolder(const QString& path, const QString& name);
    void walkArtistFolder(const QString& path, const QString& name);
    void walkMovieFolders(const QString& parent, const QStringList& names, int level);
    void processFiles(const QString& folder, const QStringList& files, Placement placement);
    void addMovie(const QString& path, const QString& title, Placement placement);
    void pause(std::chrono::milliseconds duration) const;
    void stopWhenCancelled() const;

    library::LibraryConnection& connection_;
    BuildObserver& observer_;

    // State of the running build.
    const BuildSettings* settings_ = nullptr;
    std::optional<library::LibraryWriter> writer_;
    int movieCounter_ = 0;
    int genreId_ = 0;
    int artistId_ = 0;
    // The folders from the main folder down to the one being walked. A symbolic link back up
    // the tree leads to one of them; it is not followed.
    std::vector<FolderIdentity> walkPath_;
};

}  // namespace reelvista::builder

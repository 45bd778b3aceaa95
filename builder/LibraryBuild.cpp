/*
 * Rebuilds the movie library from folders on disk: the folders directly in a main folder become
 * genres, those below them artists, and files in either or deeper become movies. run() opens the
 * connection, takes the build lock, compacts the library file when that pays, walks the folders
 * into new tables and commits these in place of the old ones. The genre and artist steps leave
 * their ids in genreId_ and artistId_, which addMovie reads later, so an id must be set before its
 * folder's files are processed. Cancellation and library failures both travel up as a
 * LibraryError, which run() turns into a failed result.
 */
#include "builder/LibraryBuild.h"

#include <QScopeGuard>

#include <algorithm>
#include <thread>

#include "builder/BuildMessages.h"
#include "builder/FolderListing.h"
#include "builder/MovieNames.h"
#include "library/LibraryBuildLock.h"
#include "library/LibraryCompaction.h"
#include "library/LibraryConnection.h"
#include "library/LibraryError.h"
#include "library/LibraryReplacement.h"
#include "platform/LogCategories.h"

namespace reelvista::builder {

namespace {

// Counted below the main folder: genre folders are level 1, artist folders 2, so walkMovieFolders
// starts at 3. Files in a level 5 folder are still taken, but its sub-folders are not entered.
constexpr int kDeepestLevel = 5;

QString joined(const QString& folder, const QString& name) {
    return folder + QLatin1Char('/') + name;
}

QStringList joinedAll(const QString& folder, const QStringList& names) {
    QStringList paths;
    paths.reserve(names.size());
    for (const QString& name : names)
        paths.append(joined(folder, name));
    return paths;
}

}  // namespace

// Puts a folder on the walk's path for as long as it is walked; entered() is false when the
// folder is already on the path.
class LibraryBuild::FolderOnPath {
  public:
    // Compares identities on disk, not path texts, so a symbolic link leading back to a folder
    // above is caught before the walk goes round in circles. A folder reached twice from different
    // branches is walked twice, because the path holds just the folders being walked now.
    FolderOnPath(std::vector<FolderIdentity>& path, const QString& folder) : path_(path) {
        const std::optional<FolderIdentity> identity = folderIdentity(folder);
        if (!identity)
            return;  // gone or no folder: its listing is empty
        if (std::find(path_.begin(), path_.end(), *identity) != path_.end()) {
            entered_ = false;
            return;
        }
        path_.push_back(*identity);
        pushed_ = true;
    }
    // Removes the last entry, which is this object's own as long as these objects live in nested
    // scopes. A refused or missing folder pushed nothing and must not pop its parent's entry.
    ~FolderOnPath() {
        if (pushed_)
            path_.pop_back();
    }
    FolderOnPath(const FolderOnPath&) = delete;
    FolderOnPath& operator=(const FolderOnPath&) = delete;

    bool entered() const { return entered_; }

  private:
    std::vector<FolderIdentity>& path_;
    bool entered_ = true;
    bool pushed_ = false;
};

LibraryBuild::LibraryBuild(library::LibraryConnection& connection, BuildObserver& observer)
    : connection_(connection), observer_(observer) {}

// Keeps a pointer to the settings while it runs, so they must outlive the call. An empty folder
// list returns before the connection is touched.
BuildResult LibraryBuild::run(const BuildSettings& settings) {
    BuildResult result;
    if (settings.mainFolders.isEmpty()) {
        observer_.noMainFolders(messages::kNoMainFolders);
        result.outcome = BuildResult::Outcome::NoMainFolders;
        return result;
    }
    settings_ = &settings;
    walkPath_.clear();
    movieCounter_ = 0;
    genreId_ = 0;
    artistId_ = 0;
    qCInfo(lcLibrary).noquote() << "build:" << settings.mainFolders.size() << "main folders into"
                                << connection_.location().text();
    // A failure before the library could be opened changed nothing either, but the user is
    // told so only once there was a library to change.
    bool opened = false;
    bool replaced = false;
    try {
        connection_.close();
        connection_.open();
        opened = true;
        // Held to the end of the try block, so it spans the compaction, which closes and reopens
        // the connection, as well as the replacement.
        const library::LibraryBuildLock lock(connection_);
        compact();
        observer_.messageChanged(messages::kScanning);
        {
            library::LibraryReplacement replacement(connection_);
            writer_.emplace(connection_, library::kBuildTables,
                            library::LibraryWriter::Tables::OwnNew);
            // The writer's statements go before the transaction they were made in.
            const auto dropWriter = qScopeGuard([this] { writer_.reset(); });
            for (int i = 0; i < settings.mainFolders.size(); ++i)
                walkMainFolder(i, settings.mainFolders[i]);
            // Flushed ahead of the commit, so that a LibraryError thrown here still finds
            // `replaced` false and the user is told that the old library was kept.
            writer_->flush();
            result.genresAdded = writer_->addedGenres();
            result.artistsAdded = writer_->addedArtists();
            // The guard above fires at the end of the block, which is after the commit, so the
            // success path has to drop the writer here. The guard's second reset then finds
            // nothing to do.
            writer_.reset();
            replacement.commit();
            replaced = true;
        }
        qCInfo(lcLibrary) << "build: the new library is in place";
        observer_.libraryReplaced();
        connection_.close();
        observer_.libraryClosedAfterWalk();
        // Finding no movies is no failure: the new, empty library has already replaced the old one
        // by now.
        observer_.messageChanged(movieCounter_ == 0 ? messages::kNothingFound
                                                    : messages::kFinished);
    } catch (const library::LibraryError& error) {
        result.outcome = BuildResult::Outcome::Failed;
        // Judged before the connection lets go of its log, which frees the disk again.
        result.errorText = connection_.isServer()
                               ? error.text()
                               : library::withDiskState(error.text(), connection_.databaseFile());
        if (opened && !replaced)
            result.errorText += QLatin1Char('\n') + kOldLibraryKept;
        qCWarning(lcLibrary).noquote() << "build failed:" << result.errorText;
        result.genresAdded = 0;
        result.artistsAdded = 0;
        writer_.reset();
        connection_.close();
    }
    // Set after a failure too, where it tells how many movies had been counted before the build
    // stopped, while the genre and artist counts go back to 0.
    result.movies = movieCounter_;
    qCInfo(lcLibrary) << "build: ended with" << movieCounter_ << "movies";
    settings_ = nullptr;
    return result;
}

// The pages the last build freed go back to the disk before the new tables take new ones,
// when the new tables would not take them all again. A server keeps its own tables tidy.
void LibraryBuild::compact() {
    if (connection_.isServer())
        return;
    observer_.messageChanged(messages::kCompacting);
    if (!library::compactionPaysBeforeRebuild(connection_.database())) {
        qCDebug(lcLibrary) << "build: the library file is compact enough for a rebuild";
        library::removeCompactionLeftover(connection_.databaseFile());
        observer_.messageChanged(messages::kCompacted);
        return;
    }
    // The compaction works on the file itself, so the connection is closed for it and reopened
    // whether it succeeded or not, since the rebuild goes on either way.
    connection_.close();
    if (library::compactLibraryFile(connection_.databaseFile()))
        observer_.messageChanged(messages::kCompacted);
    else
        observer_.compactionFailed();
    connection_.open();
}

// Takes just the sub-folders: files lying directly in a main folder are ignored. entered() needs
// no check here, as the path is empty whenever a main folder starts.
void LibraryBuild::walkMainFolder(int index, const QString& mainFolder) {
    pause(settings_->pauses.beforeMainFolder);
    stopWhenCancelled();
    observer_.mainFolderEntered(index);
    qCDebug(lcLibrary) << "build: main folder" << mainFolder;

    const FolderOnPath onPath(walkPath_, mainFolder);
    const QStringList genreNames = listFolder(mainFolder + QLatin1Char('/')).folders;
    const QStringList genreFolders = joinedAll(mainFolder, genreNames);
    observer_.genreFoldersListed(genreFolders);
    for (int j = 0; j < genreFolders.size(); ++j) {
        pause(settings_->pauses.beforeGenreOrArtistFolder);
        stopWhenCancelled();
        observer_.genreFolderEntered(j);
        qCDebug(lcLibrary) << "build: genre folder" << genreFolders[j];
        walkGenreFolder(genreFolders[j], genreNames[j]);
    }
}

void LibraryBuild::walkGenreFolder(const QString& path, const QString& name) {
    const FolderOnPath onPath(walkPath_, path);
    // Leaves before the genre is added, so a folder that links back to its main folder creates no
    // genre.
    if (!onPath.entered())
        return;
    const FolderListing listing = listFolder(path + QLatin1Char('/'));
    artistId_ = 0;
    genreId_ = writer_->findOrAddGenre(name);
    processFiles(path, listing.files, Placement::InGenreFolder);
    const QStringList artistFolders = joinedAll(path, listing.folders);
    observer_.artistFoldersListed(artistFolders);
    for (int k = 0; k < artistFolders.size(); ++k) {
        pause(settings_->pauses.beforeGenreOrArtistFolder);
        stopWhenCancelled();
        observer_.artistFolderEntered(k);
        walkArtistFolder(artistFolders[k], listing.folders[k]);
    }
}

void LibraryBuild::walkArtistFolder(const QString& path, const QString& name) {
    const FolderOnPath onPath(walkPath_, path);
    if (!onPath.entered())
        return;
    const FolderListing listing = listFolder(path + QLatin1Char('/'));
    // Stays in force for the whole subtree: movies in the deeper folders are filed under this
    // artist too.
    artistId_ = writer_->findOrAddArtist(name, genreId_);
    processFiles(path, listing.files, Placement::BelowArtist);
    walkMovieFolders(path, listing.folders, 3);
}

void LibraryBuild::walkMovieFolders(const QString& parent, const QStringList& names, int level) {
    for (const QString& name : names) {
        stopWhenCancelled();
        const QString path = joined(parent, name);
        const FolderOnPath onPath(walkPath_, path);
        if (!onPath.entered())
            continue;
        const FolderListing listing = listFolder(path + QLatin1Char('/'));
        processFiles(path, listing.files, Placement::BelowArtist);
        if (level < kDeepestLevel)
            walkMovieFolders(path, listing.folders, level + 1);
    }
}

// A marker among the files turns the folder into one DVD movie, titled after the first marker and
// not subject to the exclusion list. With markers but no start file, the folder's files add
// nothing.
void LibraryBuild::processFiles(const QString& folder, const QStringList& files,
                                Placement placement) {
    const QStringList markers = markersAmong(files);
    if (markers.isEmpty()) {
        for (const QString& name : files) {
            if (settings_->exclusions.IsFilteredExt(extensionOf(name)))
                continue;
            addMovie(joined(folder, name), titleOf(name), placement);
        }
    } else if (const auto startFile = dvdStartFileIn(folder, files)) {
        // A DVD folder is one movie; its other files are parts of the disc.
        addMovie(joined(folder, *startFile), titleOfMarker(markers.first()), placement);
    }
}

void LibraryBuild::addMovie(const QString& path, const QString& title, Placement placement) {
    ++movieCounter_;
    library::MovieRow row;
    row.filePath = path;
    row.songName = title;
    // A movie is tied either to its genre or to its artist: in a genre folder swanId is 0 and yyId
    // holds the genre, below an artist swanId holds the artist and yyId keeps its default.
    row.swanId = placement == Placement::InGenreFolder ? 0 : artistId_;
    if (placement == Placement::InGenreFolder)
        row.yyId = genreId_;
    // Incremented before use, so serials start at 1 and run on across all main folders.
    row.serial = movieCounter_;
    writer_->addMovie(row);
}

void LibraryBuild::pause(std::chrono::milliseconds duration) const {
    if (duration.count() > 0)
        std::this_thread::sleep_for(duration);
}

// Asked once per folder, after any pause, so a cancellation during a pause takes effect when the
// pause ends, and one during a folder's files waits until they are done. Without a callback the
// build cannot be cancelled.
void LibraryBuild::stopWhenCancelled() const {
    if (settings_->cancelled && settings_->cancelled())
        throw library::LibraryError(kBuildCancelled);
}

}  // namespace reelvista::builder

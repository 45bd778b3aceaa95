// The folder walk and the library build on small generated trees: folders, files, DVD markers
// and start files, hidden names, symbolic links (to folders, to files, up the tree, dangling)
// and named pipes. The listing must agree with Qt's own view of the folder, and the library
// must hold exactly the movies the layout rules give, each under its genre or artist.
#include <fuzzer/FuzzedDataProvider.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "builder/FolderListing.h"
#include "builder/LibraryBuild.h"
#include "builder/MovieNames.h"
#include "fuzz/FuzzSupport.h"
#include "library/LibraryConnection.h"
#include "library/LibraryFiles.h"

using namespace reelvista::builder;
using reelvista::fuzz::printable;
using reelvista::fuzz::scratchFolder;
using reelvista::library::LibraryConnection;

namespace {

// Levels count from the main folder: a genre is 1, an artist 2, the folders below 3 and up. Files
// in a folder at level 5 still count, but its subfolders are not entered.
constexpr int kDeepestMovieLevel = 5;
// Counts links to entries and links up together; dangling links lead nowhere and are not limited.
constexpr int kMaxLinks = 4;

// ConsumeEnum picks a value from 0 to kMaxValue, so the values must stay contiguous and kMaxValue
// must equal the last one.
enum class EntryKind {
    Folder,
    File,
    Marker,
    DvdStart,
    Hidden,
    LinkToEntry,
    LinkUp,
    Dangling,
    Pipe,
    kMaxValue = Pipe
};

// "*" and "?" wildcards, case folded, by plain recursion: the reference for matchesMask.
bool referenceMatch(const QString& name, qsizetype n, const QString& mask, qsizetype m) {
    // A used-up mask matches only a used-up name, so "a" does not match "ab".
    if (m == mask.size())
        return n == name.size();
    // A star either ends here or swallows one character and stays. For "ab" against "*b" it
    // swallows the "a", then ends, and "b" meets "b".
    if (mask[m] == QLatin1Char('*'))
        return referenceMatch(name, n, mask, m + 1) ||
               (n < name.size() && referenceMatch(name, n + 1, mask, m));
    return n < name.size() &&
           (mask[m] == QLatin1Char('?') || mask[m].toCaseFolded() == name[n].toCaseFolded()) &&
           referenceMatch(name, n + 1, mask, m + 1);
}

bool referenceMatch(const QString& name, const QString& mask) {
    // Runs of stars match what one star matches; folding them keeps the recursion small.
    QString folded;
    // "a**?*" becomes "a*?*": only neighbouring stars fold, because the "?" between two stars
    // still demands a character.
    for (const QChar c : mask) {
        if (c != QLatin1Char('*') || !folded.endsWith(QLatin1Char('*')))
            folded += c;
    }
    return referenceMatch(name, 0, folded, 0);
}

// Gives a name the file system can take: no slash, no zero, not empty. A leading dot gets an "n"
// in front, so "." and ".." can't arise and names are hidden only where the caller adds the dot.
QString nameFrom(FuzzedDataProvider& input) {
    QString name = QString::fromStdString(input.ConsumeRandomLengthString(12));
    name.remove(QLatin1Char('/'));
    name.remove(QChar(0));
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QLatin1Char('n'));
    return name;
}

// The list mixes letter cases and includes no extension, a lone dot and a double one. The
// exclusions are drawn from it too, so that they often hit files of the tree.
QString extensionFrom(FuzzedDataProvider& input) {
    static const char* const kExtensions[] = {".mkv", ".AVI", ".mp3", ".dvd",
                                              ".ifo", "",     ".",    ".a.b"};
    return QLatin1String(input.PickValueInArray(kExtensions));
}

// The tree below root/m, made from the input. Returns the folders made, main folder first,
// as paths relative to the main folder's parent.
QStringList makeTree(FuzzedDataProvider& input, const QString& root) {
    // The main folder is in the list from the start, so picking a parent or a link target has at
    // least one choice.
    QStringList folders{QStringLiteral("m")};
    QStringList entries;
    QDir().mkpath(root + QStringLiteral("m"));
    const int count = input.ConsumeIntegralInRange(0, 24);
    // Links to folders multiply the walk at every level it follows them; a few keep it small.
    int links = 0;
    for (int i = 0; i < count && input.remaining_bytes() > 0; ++i) {
        const QString parent =
            folders[input.ConsumeIntegralInRange<qsizetype>(0, folders.size() - 1)];
        EntryKind kind = input.ConsumeEnum<EntryKind>();
        // The counter rises only for these two kinds; from the fifth such link on, a plain file is
        // made instead.
        if ((kind == EntryKind::LinkToEntry || kind == EntryKind::LinkUp) && ++links > kMaxLinks)
            kind = EntryKind::File;
        QString name;
        // The name is settled first, since its form depends on the kind; the second switch then
        // creates the entry. Two entries may draw the same name, in which case the later creation
        // fails and the tree simply goes without it.
        switch (kind) {
            case EntryKind::Marker:
                name = QLatin1Char('_') + nameFrom(input) +
                       (input.ConsumeBool() ? QStringLiteral(".DVD") : QStringLiteral(".dvd"));
                break;
            case EntryKind::DvdStart:
                name = input.ConsumeBool() ? QStringLiteral("VIDEO_TS.IFO")
                                           : QStringLiteral("video_ts.ifo");
                break;
            case EntryKind::Hidden:
                name = QLatin1Char('.') + nameFrom(input);
                break;
            default:
                name = nameFrom(input) + extensionFrom(input);
        }
        const QString relative = parent + QLatin1Char('/') + name;
        const QByteArray path = QFile::encodeName(root + relative);
        switch (kind) {
            case EntryKind::Folder:
                // "m" has no slash, so folders can reach seven levels below it, two more than the
                // movie walk enters. Only folders really created are recorded, because later
                // entries are placed in them.
                if (parent.count(QLatin1Char('/')) < 7 && ::mkdir(path.constData(), 0755) == 0)
                    folders.append(relative);
                break;
            case EntryKind::LinkToEntry: {
                // The target may be a folder that contains the link, which makes a loop, or an
                // earlier link, which makes a chain.
                const QStringList targets = folders + entries;
                const QString target =
                    targets[input.ConsumeIntegralInRange<qsizetype>(0, targets.size() - 1)];
                if (::symlink(QFile::encodeName(root + target).constData(), path.constData()) == 0)
                    entries.append(relative);
                break;
            }
            case EntryKind::LinkUp:
                // The target is resolved from the folder holding the link, so it leads to that
                // folder's parent. A link placed directly in "m" leads to the tree's root, from
                // which "m" can be reached again.
                static_cast<void>(::symlink("..", path.constData()));
                break;
            case EntryKind::Dangling:
                static_cast<void>(::symlink("gone", path.constData()));
                break;
            case EntryKind::Pipe:
                static_cast<void>(::mkfifo(path.constData(), 0644));
                break;
            // Plain files, markers, start files and hidden files are all created empty here.
            // NewOnly fails on a name already taken, so nothing is recorded twice.
            default: {
                QFile file(root + relative);
                if (file.open(QIODevice::NewOnly))
                    entries.append(relative);
            }
        }
    }
    return folders;
}

// A folder's entries as Qt sees them, by the listing's rules: no names beginning with ".",
// links followed, only folders and regular files (no dangling links, no pipes).
FolderListing referenceListing(const QString& folder) {
    FolderListing listing;
    // System makes Qt list pipes and dangling links too, so that the tests below, not the filter,
    // decide what counts.
    const QFileInfoList infos = QDir(folder).entryInfoList(QDir::AllEntries | QDir::System |
                                                           QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : infos) {
        if (info.fileName().startsWith(QLatin1Char('.')))
            continue;
        // Both tests follow links. A dangling link and a pipe are neither folder nor regular file,
        // so they drop out.
        if (info.isDir())
            listing.folders.append(info.fileName());
        else if (info.isFile())
            listing.files.append(info.fileName());
    }
    // Sorted with the listing's own comparison, so the two results can be compared element by
    // element. The order itself is checked separately in checkListing.
    std::sort(listing.folders.begin(), listing.folders.end(), listsBefore);
    std::sort(listing.files.begin(), listing.files.end(), listsBefore);
    return listing;
}

// Holds three views of a folder against each other: the listing against Qt's, the mask test
// against referenceMatch, and the files found by mask against those the listing and the mask give
// together.
void checkListing(const QString& folder, const QString& mask) {
    const FolderListing listing = listFolder(folder + QLatin1Char('/'));
    const FolderListing reference = referenceListing(folder);
    FUZZ_CHECK(listing.folders == reference.folders, "folders of %s: %s, Qt sees %s",
               printable(folder).constData(), printable(listing.folders.join('|')).constData(),
               printable(reference.folders.join('|')).constData());
    FUZZ_CHECK(listing.files == reference.files, "files of %s: %s, Qt sees %s",
               printable(folder).constData(), printable(listing.files.join('|')).constData(),
               printable(reference.files.join('|')).constData());
    FUZZ_CHECK(std::is_sorted(listing.files.begin(), listing.files.end(), listsBefore),
               "files of %s out of order", printable(folder).constData());
    // is_sorted also accepts names that tie. Here each neighbour must come strictly before the
    // next, as tied names could appear in whatever order the disk returns them.
    for (qsizetype i = 1; i < listing.files.size(); ++i)
        FUZZ_CHECK(listsBefore(listing.files[i - 1], listing.files[i]) &&
                       !listsBefore(listing.files[i], listing.files[i - 1]),
                   "listing order of %s is not strict", printable(listing.files[i]).constData());

    // Folder and mask travel as one path, which is why the mask must hold no slash. An empty mask
    // matches no file name, so nothing is expected for it.
    QStringList byMask;
    GetFilesByMask(folder + QLatin1Char('/') + mask, byMask);
    QStringList expected;
    for (const QString& name : listing.files) {
        const bool matches = matchesMask(name, mask);
        FUZZ_CHECK(matches == referenceMatch(name, mask), "%s against mask %s: %d",
                   printable(name).constData(), printable(mask).constData(), matches);
        if (matches)
            expected.append(name);
    }
    FUZZ_CHECK(byMask == expected, "mask %s in %s", printable(mask).constData(),
               printable(folder).constData());
}

// One movie as the rules give it: "path|title|artist or genre folder".
struct Expected {
    // Only a reference, so the list must outlive this object.
    const ExclusionList& exclusions;
    QStringList movies;
    // Sets, because folders of the same name in different places count as one genre or artist.
    QSet<QString> genres;
    QSet<QString> artists;

    // A folder without markers gives one movie for each file not excluded. A single marker changes
    // the folder into a DVD: it gives one movie at most, its other files are ignored and the
    // exclusions are not asked.
    void files(const QString& folder, const QString& owner) {
        const QStringList names = referenceListing(folder).files;
        QStringList markers;
        for (const QString& name : names) {
            if (referenceMatch(name, QStringLiteral("_*.DVD")))
                markers.append(name);
        }
        if (markers.isEmpty()) {
            for (const QString& name : names) {
                // The last dot divides title and extension: "x.a.b" gives "x.a" and ".b", and "x."
                // gives "x" and ".". Without a dot the whole name is the title and the extension
                // is empty.
                const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
                if (!exclusions.IsFilteredExt(dot < 0 ? QString() : name.mid(dot)))
                    movies.append(folder + QLatin1Char('/') + name + QLatin1Char('|') +
                                  (dot < 0 ? name : name.left(dot)) + QLatin1Char('|') + owner);
            }
            return;
        }
        // Both spellings can lie in one folder. The first match is taken, but the name in capitals
        // replaces it wherever it stands in the order.
        QString start;
        for (const QString& name : names) {
            if (name.compare(QLatin1String("VIDEO_TS.IFO"), Qt::CaseInsensitive) == 0 &&
                QFileInfo(folder + QLatin1Char('/') + name).isFile() &&
                (start.isEmpty() || name == QLatin1String("VIDEO_TS.IFO")))
                start = name;
        }
        // The title comes from the first marker in listing order: "_Film.DVD" loses its first
        // character and its last four and becomes "Film". A marker without a start file gives no
        // movie.
        if (!start.isEmpty())
            movies.append(folder + QLatin1Char('/') + start + QLatin1Char('|') +
                          markers.first().mid(1).chopped(4) + QLatin1Char('|') + owner);
    }

    // The folders from the main folder down to the one being walked, by their real path: a
    // link back up the tree is not followed.
    QStringList onPath;

    // On true the folder has been pushed, and the caller must remove it again after walking it; on
    // false nothing was pushed. Only the current path is checked, so a link to a sibling folder is
    // followed and its movies count a second time under the link's path.
    bool enter(const QString& folder) {
        const QString real = QFileInfo(folder).canonicalFilePath();
        if (onPath.contains(real))
            return false;
        onPath.append(real);
        return true;
    }

    // level is that of the folders inside parent. However deep the walk goes, the artist stays the
    // owner of the movies.
    void movieFolders(const QString& parent, const QString& artist, int level) {
        for (const QString& name : referenceListing(parent).folders) {
            const QString path = parent + QLatin1Char('/') + name;
            if (!enter(path))
                continue;
            files(path, artist);
            if (level < kDeepestMovieLevel)
                movieFolders(path, artist, level + 1);
            onPath.removeLast();
        }
    }

    // Starts a new path for each main folder, while movies, genres and artists add up over all of
    // them. Files lying directly in the main folder give no movies. Those in a genre folder belong
    // to the genre, those further down to the artist.
    void mainFolder(const QString& main) {
        onPath = {QFileInfo(main).canonicalFilePath()};
        for (const QString& genre : referenceListing(main).folders) {
            const QString genrePath = main + QLatin1Char('/') + genre;
            if (!enter(genrePath))
                continue;
            genres.insert(genre);
            files(genrePath, genre);
            for (const QString& artist : referenceListing(genrePath).folders) {
                const QString artistPath = genrePath + QLatin1Char('/') + artist;
                if (!enter(artistPath))
                    continue;
                artists.insert(artist);
                files(artistPath, artist);
                movieFolders(artistPath, artist, 3);
                onPath.removeLast();
            }
            onPath.removeLast();
        }
    }
};

// Joins the fields of a row with bars. Names can hold bars themselves, so a row can't be split
// reliably from the left.
QStringList column(LibraryConnection& connection, const QString& statement) {
    QStringList rows;
    QSqlQuery query(connection.database());
    FUZZ_CHECK(query.exec(statement), "%s failed", statement.toUtf8().constData());
    while (query.next()) {
        QStringList fields;
        for (int i = 0; i < query.record().count(); ++i)
            fields << query.value(i).toString();
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}

// Runs the real build, walks the same folders by the reference rules and compares what the
// database holds with what the rules give.
void checkBuild(const QStringList& mainFolders, const ExclusionList& exclusions) {
    // Kept for the whole run: a connection closed at exit would outlive the SQL driver.
    static LibraryConnection& connection = *new LibraryConnection;
    connection.setDatabaseFile(scratchFolder() + reelvista::library::DBFileName);
    BuildSettings settings;
    settings.mainFolders = mainFolders;
    settings.exclusions = exclusions;
    BuildObserver observer;
    const BuildResult result = LibraryBuild(connection, observer).run(settings);
    FUZZ_CHECK(result.outcome == BuildResult::Outcome::Finished, "build failed: %s",
               printable(result.errorText).constData());

    Expected expected{exclusions, {}, {}, {}, {}};
    for (const QString& main : mainFolders)
        expected.mainFolder(main);
    // Open only while the three queries read their rows; the checks below work on copies.
    connection.open();
    // The movie's owner: its genre when it lies in a genre folder, otherwise its artist.
    const QStringList movies = column(
        connection, QStringLiteral("SELECT m.FilePath, m.SongName, "
                                   "CASE m.SwanID WHEN 0 THEN g.name ELSE a.name END, m.Serial "
                                   "FROM Movie m LEFT JOIN Artist a ON a.SwanID = m.SwanID "
                                   "LEFT JOIN Genre g ON g.YYID = m.YYID ORDER BY m.Serial"));
    const QStringList genres = column(connection, QStringLiteral("SELECT name FROM Genre"));
    const QStringList artists = column(connection, QStringLiteral("SELECT name FROM Artist"));
    connection.close();

    QStringList found;
    // Serials must run from 1 without gaps. The bar in front keeps 11 from passing for 1. Once
    // checked, the serial is cut off from the right, which leaves bars in names alone.
    for (qsizetype i = 0; i < movies.size(); ++i) {
        FUZZ_CHECK(movies[i].endsWith(QLatin1Char('|') + QString::number(i + 1)), "movie %lld: %s",
                   static_cast<long long>(i + 1), printable(movies[i]).constData());
        found << movies[i].section(QLatin1Char('|'), 0, -2);
    }
    FUZZ_CHECK(result.movies == movies.size(), "%d movies counted, %lld stored", result.movies,
               static_cast<long long>(movies.size()));
    // The order of the movies is not compared, but their number is: as these are lists and not
    // sets, a movie stored once too often shows up.
    QStringList sortedFound = found;
    QStringList sortedExpected = expected.movies;
    sortedFound.sort();
    sortedExpected.sort();
    FUZZ_CHECK(sortedFound == sortedExpected, "stored:\n%s\nexpected:\n%s",
               printable(sortedFound.join(QLatin1Char('\n'))).replace("%0A", "\n").constData(),
               printable(sortedExpected.join(QLatin1Char('\n'))).replace("%0A", "\n").constData());
    FUZZ_CHECK(QSet<QString>(genres.begin(), genres.end()) == expected.genres, "genres %s",
               printable(genres.join('|')).constData());
    FUZZ_CHECK(QSet<QString>(artists.begin(), artists.end()) == expected.artists, "artists %s",
               printable(artists.join('|')).constData());
}

}  // namespace

// Runs once before the first input, so the application object exists before the tests use Qt.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    reelvista::fuzz::ensureApplication();
    return 0;
}

// The input is consumed in a fixed order: tree, mask, exclusions, second main folder. Changing
// that order gives stored inputs a different meaning.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const QString root = scratchFolder() + QStringLiteral("tree/");
    // What an earlier input left behind must go first, or the result would depend on the inputs
    // run before.
    QDir(root).removeRecursively();
    QDir().mkpath(root);
    const QStringList folders = makeTree(input, root);

    QString mask = QString::fromStdString(input.ConsumeRandomLengthString(8));
    // A slash would move the search to another folder than the one being checked.
    mask.remove(QLatin1Char('/'));
    for (const QString& folder : folders)
        checkListing(root + folder, mask);

    QStringList exclusions;
    for (int i = input.ConsumeIntegralInRange(0, 3); i > 0; --i)
        exclusions << extensionFrom(input);
    // A second main folder, when there is one, is a folder of the tree: it is walked again
    // with its own folders as genres.
    QStringList mainFolders{root + QStringLiteral("m")};
    // The index starts at 1 to leave out "m" itself. Movies below the chosen folder are then
    // expected once from each walk, with owners that may differ.
    if (folders.size() > 1 && input.ConsumeBool())
        mainFolders << root +
                           folders[input.ConsumeIntegralInRange<qsizetype>(1, folders.size() - 1)];
    checkBuild(mainFolders, ExclusionList(exclusions));
    return 0;
}

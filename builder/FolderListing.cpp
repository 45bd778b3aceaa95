/*
 * Lists folders through the POSIX directory calls, in an order that does not depend on the file
 * system. The listing functions all go through listFolder, which drops names starting with a dot
 * and whatever is neither folder nor regular file, and gives empty lists for a folder it cannot
 * open. Subfolders are answered as full paths but files as bare names, and results are appended to
 * the caller's list without clearing it.
 */
#include "builder/FolderListing.h"

#include <QChar>
#include <QFile>

#include <algorithm>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>

namespace reelvista::builder {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

enum class EntryKind { Folder, File, Other };

// Only folders and regular files count: a named pipe, socket or device would block or
// stream for ever when played or examined.
EntryKind kindOf(DIR* dir, const dirent& entry) {
    switch (entry.d_type) {
        case DT_DIR:
            return EntryKind::Folder;
        case DT_REG:
            return EntryKind::File;
        case DT_LNK:
        // Some file systems do not report a type and answer DT_UNKNOWN, so these entries need a
        // stat just as links do.
        case DT_UNKNOWN: {
            // stat follows the link; a dangling link leads nowhere and is no entry.
            struct stat info {};
            // The name is resolved against the open folder, so no full path has to be built.
            if (fstatat(dirfd(dir), entry.d_name, &info, 0) != 0)
                return EntryKind::Other;
            if (S_ISDIR(info.st_mode))
                return EntryKind::Folder;
            return S_ISREG(info.st_mode) ? EntryKind::File : EntryKind::Other;
        }
        default:
            return EntryKind::Other;
    }
}

// Folding to upper case places "_" (0x5F) behind the letters; lower case would place it before
// them. Surrogate halves are compared one by one, as they stand.
char32_t upperCodeUnit(QChar c) {
    const char16_t unit = c.unicode();
    if (unit < 0x80)
        return unit >= u'a' && unit <= u'z' ? unit - (u'a' - u'A') : unit;
    return QChar::toUpper(char32_t(unit));
}

QString withSeparator(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

}  // namespace

bool listsBefore(const QString& left, const QString& right) {
    const qsizetype common = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char32_t l = upperCodeUnit(left[i]);
        const char32_t r = upperCodeUnit(right[i]);
        if (l != r)
            return l < r;
    }
    // When one name begins the other, the shorter comes first: "Alien" before "Aliens".
    if (left.size() != right.size())
        return left.size() < right.size();
    // Names that differ only in case are ordered by their code units, "Abc" before "abc", so the
    // sorted order is the same whatever order they were read in.
    return left < right;
}

bool matchesMask(const QString& name, const QString& mask) {
    // Iterative wildcard match with one back-tracking point for the last "*".
    qsizetype n = 0;
    qsizetype m = 0;
    qsizetype starMask = -1;
    qsizetype starName = 0;
    while (n < name.size()) {
        // The star is tested first, so it stays a wildcard even when the name itself has a "*" at
        // this place.
        if (m < mask.size() && mask[m] == QLatin1Char('*')) {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && (mask[m] == QLatin1Char('?') ||
                                       mask[m].toCaseFolded() == name[n].toCaseFolded())) {
            ++m;
            ++n;
        } else if (starMask >= 0) {
            // The last star takes in one more character and matching resumes behind it. For "*.b"
            // and "a.a.b" the first dot fits but the next "a" does not, so the name is tried again
            // from index 2, and the second dot leads to the match.
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Stars left at the end may stand for nothing, so "a*" matches "a". A mask "*.*" still needs a
    // dot in the name.
    while (m < mask.size() && mask[m] == QLatin1Char('*'))
        ++m;
    return m == mask.size();
}

std::optional<FolderIdentity> folderIdentity(const QString& folder) {
    struct stat info {};
    if (stat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    // Device and inode together identify the folder, so two paths to it, one of them through a
    // link, give equal identities.
    return FolderIdentity{info.st_dev, info.st_ino};
}

FolderListing listFolder(const QString& folder) {
    FolderListing listing;
    const DirHandle dir(opendir(QFile::encodeName(folder).constData()));
    if (!dir)
        return listing;
    while (const dirent* entry = readdir(dir.get())) {
        // This skips hidden entries and also "." and "..", which would lead a walk back into the
        // same folder or its parent.
        if (entry->d_name[0] == '.')
            continue;
        const EntryKind kind = kindOf(dir.get(), *entry);
        if (kind == EntryKind::Other)
            continue;
        (kind == EntryKind::Folder ? listing.folders : listing.files)
            .append(QFile::decodeName(entry->d_name));
    }
    std::sort(listing.folders.begin(), listing.folders.end(), listsBefore);
    std::sort(listing.files.begin(), listing.files.end(), listsBefore);
    return listing;
}

bool GetSubFolders(const QString& folder, QStringList& subFolders) {
    // An empty name must stop here, because withSeparator would turn it into "/", the root folder.
    if (folder.isEmpty())
        return false;
    const QString parent = withSeparator(folder);
    for (const QString& name : listFolder(parent).folders)
        subFolders.append(parent + name);
    // True says only that a folder was named; one that cannot be opened also ends here, with
    // nothing appended.
    return true;
}

bool GetFiles(const QString& folder, QStringList& files) {
    if (folder.isEmpty())
        return false;
    files.append(listFolder(withSeparator(folder)).files);
    return true;
}

void GetFilesByMask(const QString& fullMask, QStringList& files) {
    const qsizetype split = fullMask.lastIndexOf(QLatin1Char('/')) + 1;
    const QString mask = fullMask.mid(split);
    for (const QString& name : listFolder(fullMask.left(split)).files) {
        if (matchesMask(name, mask))
            files.append(name);
    }
}

}  // namespace reelvista::builder

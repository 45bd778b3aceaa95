#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include <sys/types.h>

namespace reelvista::builder {

// The entries of one folder, bare names in the order the folder lists them. Entries whose
// name begins with "." (hidden, and "." and "..") are left out, and so is whatever is neither
// a folder nor a regular file (named pipes, sockets, devices). A symbolic link counts as what
// it points to; a dangling one is left out.
struct FolderListing {
    QStringList folders;
    QStringList files;
};

// A folder's identity on disk: the same folder reached through a symbolic link has the same.
struct FolderIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FolderIdentity&) const = default;
};

// The identity of the folder at the path (links followed); none when there is no folder.
std::optional<FolderIdentity> folderIdentity(const QString& folder);

// Lists a folder; a folder that cannot be listed (gone, no access) has no entries. The
// path may or may not end with the path separator.
FolderListing listFolder(const QString& folder);

// The listing order of names: compared code unit by code unit after mapping each to upper
// case, as NTFS lists a folder. Names that differ only in letter case (possible here, not
// there) keep a fixed order.
bool listsBefore(const QString& left, const QString& right);

// True when the name matches a mask of "*" and "?" wildcards, without regard to case.
bool matchesMask(const QString& name, const QString& mask);

// Appends folder + name for each sub-folder that is not hidden. A path without a trailing
// separator gets one. False only for an empty path.
bool GetSubFolders(const QString& folder, QStringList& subFolders);

// Appends the bare name of each regular file whose name does not begin with ".".
// A path without a trailing separator gets one. False only for an empty path.
bool GetFiles(const QString& folder, QStringList& files);

// Appends the bare name of each such entry that matches the mask: the folder's path followed
// directly by a file mask, e.g. "/movies/VIDEO_TS/_*.DVD".
void GetFilesByMask(const QString& fullMask, QStringList& files);

}  // namespace reelvista::builder

#pragma once

#include <QString>

#include <optional>

namespace reelvista::builder {

// The main-folder list's entry for a folder chosen in the folder dialog: the path without
// one trailing separator. Nothing for a blank path, nor for the file system's root, whose
// sub-folders are the system's and no genres.
std::optional<QString> mainFolderEntry(const QString& chosenPath);

}  // namespace reelvista::builder

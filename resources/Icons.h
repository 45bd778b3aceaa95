#pragma once

#include <QIcon>
#include <QPixmap>

namespace reelvista::resources {

// The program's own icons, drawn at run time so they stay sharp at any size.
QIcon playIcon();
QIcon fastPlayIcon();
QIcon slowPlayIcon();
QIcon applicationIcon();
// The small green triangle that marks the play-list row that plays.
QIcon playingMarkIcon();

// The library tree's 16 × 16 images: a grey folder (genre), a blue folder (artist), and a
// page with a film strip (movie) that shows a film strip alone while selected.
QIcon genreFolderIcon();
QIcon artistFolderIcon();
QIcon movieIcon();

}  // namespace reelvista::resources

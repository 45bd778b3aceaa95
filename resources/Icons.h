#pragma once

#include <QIcon>
#include <QPixmap>

namespace reelvista::resources {

// The program's own icons, drawn at run time so they stay sharp at any size.
QIcon playIcon();
QIcon fastPlayIcon();
QIcon slowPlayIcon();
QIcon applicationIcon();

}  // namespace reelvista::resources

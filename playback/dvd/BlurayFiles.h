#pragma once

#include <QString>

#include <libbluray/bluray.h>

namespace reelvista::playback::dvd {

// The files of a disc folder as libbluray reads them. libbluray asks for lower-case names
// ("00000.mpls", "00000.m2ts") while discs and their copies often carry upper-case ones, so each
// part of a path is matched without regard to case.
class BlurayFiles {
  public:
    explicit BlurayFiles(QString root) : root_(std::move(root)) {}

    // The file or folder under the root that a disc-relative path names ("BDMV/STREAM/00001.m2ts"),
    // or an empty text when there is none.
    QString resolve(const QString& relative) const;

    // Opens the disc on these files; libbluray keeps using them until bd_close, so this object
    // must outlive the handle.
    bool openDisc(BLURAY* bd);

  private:
    QString root_;
};

}  // namespace reelvista::playback::dvd

#pragma once

#include <QByteArray>

#include "playback/karaoke/CdgDecoder.h"
#include "playback/songs/PictureTrack.h"

namespace reelvista::playback::songs {

// CD+G graphics as a picture track: the whole 300×216 screen, border included, changing with
// each packet that draws. A seek back replays the packets from the start.
class CdgPictures : public PictureTrack {
  public:
    explicit CdgPictures(QByteArray graphics) : decoder_(std::move(graphics)) {}

    QSize pictureSize() const override;
    void seek(qint64 songNs) override;
    std::optional<qint64> playTo(qint64 songNs) override;
    void paint(QImage& picture) override;

  private:
    karaoke::CdgDecoder decoder_;
};

}  // namespace reelvista::playback::songs

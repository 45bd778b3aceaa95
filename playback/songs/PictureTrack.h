#pragma once

#include <QImage>
#include <QSize>

#include <optional>

namespace reelvista::playback::songs {

// The pictures that go with a song's sound, by the time of the song: CD+G graphics, or the
// lyrics being sung. Times are nanoseconds from the song's start. A track is driven by one
// thread at a time, the streaming thread of the element that shows it.
class PictureTrack {
  public:
    virtual ~PictureTrack() = default;

    // Every picture has this size; 32-bit BGRx.
    virtual QSize pictureSize() const = 0;
    // Goes to a time from anywhere: the picture then is the one a straight play shows there.
    virtual void seek(qint64 songNs) = 0;
    // Plays on to a later time; the last time on the way at which the picture changed, or
    // nothing when it did not.
    virtual std::optional<qint64> playTo(qint64 songNs) = 0;
    // Paints the picture as it shows now (a QImage of pictureSize() in Format_RGB32).
    virtual void paint(QImage& picture) = 0;
};

}  // namespace reelvista::playback::songs

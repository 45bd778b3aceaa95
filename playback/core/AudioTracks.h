#pragma once

#include <QList>
#include <QString>

namespace reelvista::playback {

struct AudioTrackInfo {
    QString codec;
    int sampleRate = 0;  // Hz, 0 unknown
    int channels = 0;    // 0 unknown
    QString language;    // as the file names it, may be empty
};

// The audio streams of the item that plays, and the choice between them.
class AudioTracks {
  public:
    virtual ~AudioTracks() = default;

    virtual QList<AudioTrackInfo> tracks() const = 0;
    // Index into tracks(), −1 when none is chosen.
    virtual int current() const = 0;
    // Switches to the stream; what is heard follows within a fraction of a second.
    virtual bool select(int index) = 0;
};

}  // namespace reelvista::playback

#pragma once

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

namespace reelvista::playback {

// One audio or subtitle stream of a DVD, as the disc describes it.
struct DvdStreamInfo {
    QString language;  // ISO 639 code as the disc carries it, may be empty
    int formatCode =
        0;  // audio: 0 AC3, 1 MPEG1, 2 MPEG1_DRC, 3 MPEG2, 4 MPEG2_DRC, 5 LPCM, 6 DTS, 7 SDDS
    int sampleRate = 0;
    int channels = 0;
};

// Control of a DVD while it plays: its menus, chapters, fast motion, the buttons under the
// pointer, and its audio and subtitle streams. Pointer positions are those of the video
// window, whose size comes with them; the navigator maps them onto the picture.
class DvdNavigation {
  public:
    virtual ~DvdNavigation() = default;

    virtual bool showRootMenu() = 0;
    virtual bool nextChapter() = 0;
    virtual bool previousChapter() = 0;
    // Eight times the normal speed forward or backward, until normalSpeed().
    virtual bool fastForward() = 0;
    virtual bool fastBackward() = 0;
    virtual bool normalSpeed() = 0;
    virtual void pointerMoved(QPoint windowPosition, QSize windowSize) = 0;
    virtual void pointerClicked(QPoint windowPosition, QSize windowSize) = 0;

    // Length of the title that plays, in milliseconds; 0 in a menu or when unknown.
    virtual qint64 titleLengthMs() const = 0;

    virtual QList<DvdStreamInfo> audioStreams() const = 0;
    virtual QList<DvdStreamInfo> subtitleStreams() const = 0;
    virtual int currentAudio() const = 0;
    virtual int currentSubtitle() const = 0;
    virtual bool subtitlesOn() const = 0;
    // A choice holds until the next one, whatever the disc asks for at each cell.
    virtual bool selectAudio(int index) = 0;
    virtual bool selectSubtitle(int index) = 0;
    virtual bool setSubtitlesOn(bool on) = 0;
};

}  // namespace reelvista::playback

#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

namespace reelvista::playback {

struct DvdStreamInfo {
    QString language;  // ISO 639 code as the disc carries it, may be empty
    QString format;    // "AC3", "LPCM", "DTS", …
    int sampleRate = 0;
    int channels = 0;
};

// Control of a DVD while it plays: its menus, chapters, fast motion, the buttons under the
// pointer, and its audio and subtitle streams. Window coordinates are those of the video
// window; the navigator maps them onto the picture.
class DvdNavigation : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    virtual bool showRootMenu() = 0;
    virtual bool nextChapter() = 0;
    virtual bool previousChapter() = 0;
    // Eight times the normal speed forward or backward; play() returns to normal.
    virtual bool fastForward() = 0;
    virtual bool fastBackward() = 0;
    virtual void pointerMoved(QPoint windowPosition) = 0;
    virtual void pointerClicked(QPoint windowPosition) = 0;

    // Length of the title that plays, in milliseconds; 0 in a menu or when unknown.
    virtual qint64 titleLengthMs() const = 0;

    virtual QList<DvdStreamInfo> audioStreams() const = 0;
    virtual QList<DvdStreamInfo> subtitleStreams() const = 0;
    virtual int currentAudio() const = 0;
    // −1: subtitles off.
    virtual int currentSubtitle() const = 0;
    virtual bool selectAudio(int index) = 0;
    virtual bool selectSubtitle(int index) = 0;

  signals:
    void chapterStarted(int chapter);
    // Elapsed time of the title and its length, in milliseconds.
    void titleTimeChanged(qint64 positionMs, qint64 lengthMs);
};

}  // namespace reelvista::playback

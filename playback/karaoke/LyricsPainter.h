#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

#include "playback/karaoke/LyricsTimeline.h"

namespace reelvista::karaoke {

// Draws the lyrics of a moment into a picture for the video window: on black, the current line
// large in the upper half with its sung part in the sung colour, the next line below it; before
// the first line, the title lines. The pictures are 32-bit RGB in the byte order of the CD+G
// pictures (BGRx for GStreamer).
//
// Painting a QImage needs no window and may run on any thread, one picture per thread at a
// time; the painter keeps no state between pictures.
class LyricsPainter {
  public:
    static constexpr QRgb kSungColour = 0xFF1E90FF;
    static constexpr QRgb kUnsungColour = 0xFFFFFFFF;
    static constexpr QRgb kNextColour = 0xFFB4B4B4;
    static constexpr QRgb kTitleColour = 0xFFFFD24A;

    explicit LyricsPainter(const LyricsTimeline& timeline) : timeline_(timeline) {}

    QImage paint(QSize size, qint64 ms) const;
    void paint(QImage& picture, qint64 ms) const;
    // What the timeline shows at a moment of it, as given.
    void paint(QImage& picture, const LyricsTimeline::Moment& moment) const;

    // Where the current line and the next are drawn in a picture of that size (each line is
    // centred in its band).
    static QRect currentLineBand(QSize size);
    static QRect nextLineBand(QSize size);

  private:
    const LyricsTimeline& timeline_;
};

}  // namespace reelvista::karaoke

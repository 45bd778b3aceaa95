/*
 * Paints a moment of the lyrics by turning it into at most four centred text lines on black. The
 * overloads run into one another: a time is looked up in the timeline, and the resulting moment is
 * drawn by the last overload, which picks texts, bands and colours. Each text is first shrunk to
 * the picture's width and then drawn by one shared helper, which lays the sung colour over the
 * plain line. The painter holds only a reference, so the timeline must outlive it, and a moment
 * passed in must carry indexes of that same timeline.
 */
#include "playback/karaoke/LyricsPainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace reelvista::karaoke {

namespace {

// The lines fill at most this share of the picture's width.
constexpr double kWidthShare = 0.92;

QFont lyricsFont(double pixelSize, bool bold) {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(std::max(1, int(pixelSize)));
    font.setBold(bold);
    return font;
}

// The font shrunk so that the text fits the width.
QFont fittedFont(const QString& text, double pixelSize, bool bold, double width) {
    QFont font = lyricsFont(pixelSize, bold);
    const double advance = QFontMetricsF(font).horizontalAdvance(text);
    // Text width grows about in proportion to the font size, so one scaling step is enough: 48
    // pixels giving a 1200 wide text for a width of 960 become 38.4, which lyricsFont cuts to 38.
    if (advance > width && advance > 0)
        font = lyricsFont(pixelSize * width / advance, bold);
    return font;
}

// Draws one line centred in the band; the part left of `sungWidth` (in pixels from the
// line's left end) in the sung colour. Returns where the line starts.
void drawLine(QPainter& painter, const QString& text, const QFont& font, const QRect& band,
              QColor colour, QColor sungColour, double sungCharacters) {
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text);
    const double left = band.left() + (band.width() - width) / 2;
    // Centres the glyph box and not the baseline: with a band 100 high, an ascent of 40 and a
    // descent of 10 the baseline lies 65 below the top, and the text covers 25 to 75.
    const double baseline = band.top() + (band.height() + metrics.ascent() - metrics.descent()) / 2;

    const auto whole = qsizetype(sungCharacters);
    double sungWidth = metrics.horizontalAdvance(text.left(whole));
    // With 2.5 sung characters this adds half the width of the third to the width of the first
    // two, so the colour moves smoothly within a character. At the end of the text there is no
    // further character to measure.
    if (whole < text.size()) {
        const double share = sungCharacters - double(whole);
        sungWidth += share * metrics.horizontalAdvance(text.mid(whole, 1));
    }

    painter.setPen(colour);
    painter.drawText(QPointF(left, baseline), text);
    if (sungWidth > 0) {
        painter.save();
        // The same text is drawn again at the same place and only the clip limits it, so the
        // glyphs of both colours coincide. The save and restore around it keep the clip from
        // cutting the lines drawn later.
        painter.setClipRect(QRectF(left, band.top(), sungWidth, band.height()));
        painter.setPen(sungColour);
        painter.drawText(QPointF(left, baseline), text);
        painter.restore();
    }
}

}  // namespace

QRect LyricsPainter::currentLineBand(QSize size) {
    return QRect(0, size.height() * 30 / 100, size.width(), size.height() * 20 / 100);
}

QRect LyricsPainter::nextLineBand(QSize size) {
    return QRect(0, size.height() * 55 / 100, size.width(), size.height() * 15 / 100);
}

QImage LyricsPainter::paint(QSize size, qint64 ms) const {
    QImage picture(size, QImage::Format_RGB32);
    paint(picture, ms);
    return picture;
}

void LyricsPainter::paint(QImage& picture, qint64 ms) const {
    paint(picture, timeline_.at(ms));
}

void LyricsPainter::paint(QImage& picture, const LyricsTimeline::Moment& moment) const {
    picture.fill(Qt::black);
    if (picture.isNull())
        return;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QSize size = picture.size();
    const double width = size.width() * kWidthShare;
    const double lineHeight = size.height() / 10.0;

    if (moment.current < 0) {
        // Before the first line: the title lines, then the first line to come.
        const QStringList& titles = timeline_.titleLines();
        // The third title band ends at 54 % of the height, just above the next line's band at 55
        // %; a fourth would run into it.
        const int shown = int(std::min<qsizetype>(titles.size(), 3));
        for (int i = 0; i < shown; ++i) {
            const double pixels = i == 0 ? lineHeight : lineHeight * 0.7;
            const QRect band(0, int(size.height() * (0.12 + 0.14 * i)), size.width(),
                             int(lineHeight * 1.4));
            drawLine(painter, titles[i], fittedFont(titles[i], pixels, i == 0, width), band,
                     QColor::fromRgb(kTitleColour), QColor::fromRgb(kTitleColour), 0);
        }
    } else {
        const QString& text = timeline_.lines()[moment.current].text;
        drawLine(painter, text, fittedFont(text, lineHeight, true, width), currentLineBand(size),
                 QColor::fromRgb(kUnsungColour), QColor::fromRgb(kSungColour),
                 moment.sungCharacters);
    }
    // This holds for both branches: before the first line `next` is 0, and after the last line or
    // without lines it is -1.
    if (moment.next >= 0) {
        const QString& text = timeline_.lines()[moment.next].text;
        drawLine(painter, text, fittedFont(text, lineHeight * 0.75, false, width),
                 nextLineBand(size), QColor::fromRgb(kNextColour), QColor::fromRgb(kNextColour), 0);
    }
}

}  // namespace reelvista::karaoke

/*
 * Paints the program's icons with QPainter instead of loading image files. Two helpers each
 * prepare a transparent, antialiased pixmap, one of 64 pixels and one of 16, and run a drawing
 * function on it; the icon functions supply the shapes. Coordinates are pixels of those fixed
 * sizes, so changing a size means changing the shapes too. Pixmaps need a running QGuiApplication,
 * so no icon may be made before it exists.
 */
#include "resources/Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <functional>

namespace reelvista::resources {

namespace {

constexpr int kSize = 64;
const QColor kInk(40, 90, 160);

// Shapes start with no outline and the ink colour as fill; a drawing function may set its own
// brush.
QIcon drawIcon(const std::function<void(QPainter&)>& draw) {
    QPixmap pixmap(kSize, kSize);
    // A new pixmap's content is undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kInk);
    draw(painter);
    return QIcon(pixmap);
}

// Always 40 high and centred on y = 32, the middle of the icon; the tip is at left + width.
QPolygonF rightTriangle(qreal left, qreal width) {
    return QPolygonF({QPointF(left, 12), QPointF(left + width, 32), QPointF(left, 52)});
}

}  // namespace

QIcon playIcon() {
    return drawIcon([](QPainter& p) { p.drawPolygon(rightTriangle(18, 32)); });
}

QIcon fastPlayIcon() {
    return drawIcon([](QPainter& p) {
        p.drawPolygon(rightTriangle(8, 24));
        // Starts at x = 32, where the first triangle's tip ends, so the pair spans 8 to 56 with
        // equal margins.
        p.drawPolygon(rightTriangle(32, 24));
    });
}

QIcon slowPlayIcon() {
    return drawIcon([](QPainter& p) {
        p.drawRect(QRectF(12, 14, 8, 36));
        p.drawPolygon(rightTriangle(26, 28));
    });
}

QIcon applicationIcon() {
    return drawIcon([](QPainter& p) {
        p.setBrush(QColor(30, 30, 30));
        p.drawRoundedRect(QRectF(4, 10, 56, 44), 6, 6);
        p.setBrush(QColor(240, 240, 240));
        // Five pairs of holes, at x = 8, 18, 28, 38 and 48, each row 3 pixels inside the frame's
        // edge.
        for (int x = 8; x < 56; x += 10) {
            p.drawRect(QRectF(x, 13, 5, 5));
            p.drawRect(QRectF(x, 46, 5, 5));
        }
        p.setBrush(QColor(230, 160, 40));
        // Painted last, since it covers part of the third pair of holes.
        p.drawPolygon(rightTriangle(24, 20));
    });
}

namespace {

constexpr int kTreeSize = 16;

QPixmap drawSmall(const std::function<void(QPainter&)>& draw) {
    QPixmap pixmap(kTreeSize, kTreeSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return pixmap;
}

QPixmap folder(const QColor& colour) {
    return drawSmall([&](QPainter& p) {
        p.setPen(colour.darker(150));
        p.setBrush(colour);
        // The tab comes first because the body overlaps its lower edge. The half-pixel positions
        // let the one-pixel outline fill whole pixels instead of blurring over two.
        p.drawRoundedRect(QRectF(1.5, 3.5, 6, 3), 1, 1);
        p.drawRoundedRect(QRectF(1.5, 5.5, 13, 8.5), 1, 1);
    });
}

void filmStrip(QPainter& p, const QRectF& strip) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    p.drawRect(strip);
    p.setBrush(QColor(235, 235, 235));
    // The number of holes follows the strip's height: a strip from 4 to 12 gets pairs at y = 5 and
    // 8, one from 1 to 15 gets four pairs.
    for (qreal y = strip.top() + 1; y < strip.bottom() - 1; y += 3) {
        p.drawRect(QRectF(strip.left() + 0.5, y, 1.5, 1.5));
        p.drawRect(QRectF(strip.right() - 2, y, 1.5, 1.5));
    }
    p.setBrush(QColor(120, 170, 230));
    // The inset of 3 at each side keeps the picture clear of the holes, which end 2 pixels in.
    p.drawRect(strip.adjusted(3, 1.5, -3, -1.5));
}

}  // namespace

QIcon playingMarkIcon() {
    return QIcon(drawSmall([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 150, 60));
        p.drawPolygon(QPolygonF({QPointF(4, 3), QPointF(13, 8), QPointF(4, 13)}));
    }));
}

QIcon genreFolderIcon() {
    return QIcon(folder(QColor(170, 170, 170)));
}

QIcon artistFolderIcon() {
    return QIcon(folder(QColor(80, 140, 220)));
}

QIcon movieIcon() {
    QIcon icon(drawSmall([](QPainter& p) {
        p.setPen(QColor(120, 120, 120));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 0.5, 11, 15));
        filmStrip(p, QRectF(4, 4, 8, 8));
    }));
    // Item views ask for this mode when they draw a selected row, so the image changes without any
    // code in the view.
    icon.addPixmap(drawSmall([](QPainter& p) { filmStrip(p, QRectF(2, 1, 12, 14)); }),
                   QIcon::Selected);
    return icon;
}

}  // namespace reelvista::resources

#include "resources/Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <functional>

namespace reelvista::resources {

namespace {

constexpr int kSize = 64;
const QColor kInk(40, 90, 160);

QIcon drawIcon(const std::function<void(QPainter&)>& draw) {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kInk);
    draw(painter);
    return QIcon(pixmap);
}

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
        for (int x = 8; x < 56; x += 10) {
            p.drawRect(QRectF(x, 13, 5, 5));
            p.drawRect(QRectF(x, 46, 5, 5));
        }
        p.setBrush(QColor(230, 160, 40));
        p.drawPolygon(rightTriangle(24, 20));
    });
}

}  // namespace reelvista::resources

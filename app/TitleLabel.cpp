/*
 * Cuts the title to the label's present width each time it paints and leaves the stored text
 * whole, so a resized label shows more or less of it without another showTitle().
 */
#include "app/TitleLabel.h"

#include <QPainter>
#include <QStyle>

namespace reelvista::app {

TitleLabel::TitleLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setWordWrap(false);
    // Characters such as & and < in a title stay literal, just as paintEvent() draws them.
    setTextFormat(Qt::PlainText);
}

void TitleLabel::showTitle(const QString& title, Qt::Alignment alignment) {
    setAlignment(alignment);
    setText(title);
    setToolTip(title);
    update();
}

QString TitleLabel::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize TitleLabel::minimumSizeHint() const {
    // However long the title, it never widens the panel that holds it.
    return {0, QLabel::minimumSizeHint().height()};
}

void TitleLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(),
                          shownText(), foregroundRole());
}

}  // namespace reelvista::app

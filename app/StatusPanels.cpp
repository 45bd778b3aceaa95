/*
 * Builds a row of sunken labels and keeps their widths. The width asked for a panel is stored
 * apart from the width its label gets, because a visible notice borrows room from the path panel
 * and must be able to give it back. Changes to a width or to the notice therefore end in
 * applyWidth, which works out the label's size afresh.
 */
#include "app/StatusPanels.h"

#include <QHBoxLayout>

namespace reelvista::app {

StatusPanels::StatusPanels(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    const auto makePanel = [this, layout](const QString& name) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setTextFormat(Qt::PlainText);
        label->setMinimumWidth(0);
        layout->addWidget(label);
        return label;
    };
    for (int panel = 0; panel < kPanels; ++panel) {
        labels_.at(panel) = makePanel(QStringLiteral("StatusBar1_Panel%1").arg(panel));
        // The layout places widgets in the order they are added, so the notice is made here to
        // stand between panels 1 and 2.
        if (panel == 1) {
            notice_ = makePanel(QStringLiteral("StatusBar1_Notice"));
            notice_->hide();
        }
    }
    layout->addStretch(1);
    labels_[3]->setAlignment(Qt::AlignCenter);
    setWidth(0, 70);
    setWidth(1, 500);
    setWidth(2, 0);
    setWidth(3, 100);
}

void StatusPanels::setWidth(int panel, int width) {
    widths_.at(panel) = width;
    applyWidth(panel);
}

void StatusPanels::applyWidth(int panel) {
    // With 500 asked, a notice 120 wide and a spacing of 2, the path label gets 378.
    int width = widths_.at(panel);
    // The notice's room comes out of the path panel's.
    if (panel == 1 && notice_->isVisibleTo(this))
        width = qMax(0, width - notice_->width() - layout()->spacing());
    labels_.at(panel)->setFixedWidth(width > 0 ? width : 0);
    labels_.at(panel)->setVisible(width > 0);
}

void StatusPanels::setNotice(const QString& text, const QString& details) {
    notice_->setText(text);
    notice_->setToolTip(details);
    if (text.isEmpty()) {
        notice_->hide();
    } else {
        // Sized before applyWidth(1) below, which subtracts this width.
        notice_->setFixedWidth(notice_->fontMetrics().horizontalAdvance(text) +
                               2 * notice_->frameWidth() + 8);
        notice_->show();
    }
    applyWidth(1);
}

QString StatusPanels::notice() const {
    return notice_->isVisibleTo(this) ? notice_->text() : QString();
}

}  // namespace reelvista::app

#include "app/StatusPanels.h"

#include <QHBoxLayout>

namespace reelvista::app {

StatusPanels::StatusPanels(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (int panel = 0; panel < kPanels; ++panel) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("StatusBar1_Panel%1").arg(panel));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setTextFormat(Qt::PlainText);
        label->setMinimumWidth(0);
        labels_.at(panel) = label;
        layout->addWidget(label);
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
    labels_.at(panel)->setFixedWidth(width > 0 ? width : 0);
    labels_.at(panel)->setVisible(width > 0);
}

}  // namespace reelvista::app

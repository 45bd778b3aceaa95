/*
 * Shows the example folder tree, opening at the picture's own size; each paint draws it anew over
 * the whole client area, so the picture follows when the window is resized or maximised.
 */
#include "builder/TFormSample.h"

#include <QPainter>

#include "builder/SamplePicture.h"

namespace reelvista::builder {

TFormSample::TFormSample(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint) {
    setObjectName(QStringLiteral("TFormSample"));
    setWindowTitle(QStringLiteral("Conformation folder sample"));
    resize(kSamplePictureSize.toSize());
}

void TFormSample::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintSamplePicture(painter, rect());
}

}  // namespace reelvista::builder

#pragma once

#include <QImage>
#include <QString>

namespace reelvista::dialogs {

// The text as a QR code (error correction level M), black modules on white, each module
// `scale` pixels square, with the quiet zone of four modules the readers need. A null image when
// the text is too long for a QR code.
QImage qrCodeImage(const QString& text, int scale);

}  // namespace reelvista::dialogs

/*
 * Registers itself with QDesktopServices for each scheme and gives them all back when destroyed.
 */
#include "tests/support/UrlRecorder.h"

#include <QDesktopServices>

namespace reelvista::test {

UrlRecorder::UrlRecorder(QStringList schemes) : schemes_(std::move(schemes)) {
    // Qt calls the slot by this name, so renaming handle means changing the string.
    for (const QString& scheme : schemes_)
        QDesktopServices::setUrlHandler(scheme, this, "handle");
}

UrlRecorder::~UrlRecorder() {
    for (const QString& scheme : schemes_)
        QDesktopServices::unsetUrlHandler(scheme);
}

void UrlRecorder::handle(const QUrl& url) {
    urls_.push_back(url);
}

}  // namespace reelvista::test

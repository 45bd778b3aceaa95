#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace reelvista::test {

// Runs inspect on the modal window as soon as one is shown, then closes it; call it right
// before the code that shows the window and waits for it.
inline void whenModalShown(const std::function<void(QWidget&)>& inspect) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, inspect] {
        QWidget* window = QApplication::activeModalWidget();
        if (!window || !window->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        inspect(*window);
        window->close();
    });
    poll->start();
}

}  // namespace reelvista::test

/*
 * Finds the media fixtures for the tests and keeps the Qt event loop turning while a test waits
 * for a result or for time to pass.
 */
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

namespace reelvista::test {

QString fixturesDir() {
    const QString configured = qEnvironmentVariable("REELVISTA_FIXTURES");
    return configured.isEmpty() ? QStringLiteral(REELVISTA_FIXTURES_DIR) : configured;
}

QString fixture(const QString& name) {
    const QString dir = fixturesDir();
    // An empty folder gives an empty path, not a name relative to the current folder.
    return dir.isEmpty() ? QString() : QDir(dir).filePath(name);
}

QString existingFixture(const char* name) {
    const QString path = fixture(QString::fromUtf8(name));
    EXPECT_TRUE(QFileInfo(path).isFile()) << "missing fixture " << path.toStdString();
    return path;
}

bool waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
    QElapsedTimer clock;
    clock.start();
    while (!predicate()) {
        // The predicate gets one last look, since it may have come true just as the time ran out.
        if (clock.elapsed() >= timeout.count())
            return predicate();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The short sleep keeps the loop from spinning when no events are pending.
        QThread::msleep(2);
    }
    return true;
}

void processEventsFor(std::chrono::milliseconds duration) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < duration.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

}  // namespace reelvista::test

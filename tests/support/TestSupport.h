#pragma once

#include <QString>

#include <chrono>
#include <functional>

namespace reelvista::test {

// Folder of the generated media fixtures (the build makes them; REELVISTA_FIXTURES overrides).
QString fixturesDir();

// Path of one generated fixture file.
QString fixture(const QString& name);
// The same, failing the running test when the file is not there.
QString existingFixture(const char* name);

// Processes events until the predicate holds or the time runs out; returns the predicate's
// last value.
bool waitUntil(const std::function<bool()>& predicate,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Processes events for the given time.
void processEventsFor(std::chrono::milliseconds duration);

}  // namespace reelvista::test

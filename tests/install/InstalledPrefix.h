#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace reelvista::test {

// The build tree installed with `cmake --install` into a temporary prefix, once per test
// program. Empty when the install failed; installLog() tells why.
QString installedPrefix();
QString installLog();

// Runs a program to its end; false when it does not start, fails or outlasts the timeout.
// Its standard output and error go to output.
bool runProgram(const QString& program, const QStringList& arguments, QString* output,
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                int timeoutMs = 120000);

}  // namespace reelvista::test

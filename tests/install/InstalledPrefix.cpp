/*
 * Installs the build tree once for a whole test program and runs outside programs for the tests.
 * The first call of installedPrefix() or installLog() creates the single Install, whose
 * constructor runs `cmake --install` through runProgram(). Its temporary folder lasts until the
 * process ends.
 */
#include "tests/install/InstalledPrefix.h"

#include <QProcess>
#include <QTemporaryDir>

namespace reelvista::test {

namespace {

struct Install {
    QTemporaryDir folder;
    QString prefix;
    QString log;

    Install() {
        const QString target = folder.filePath(QStringLiteral("prefix"));
        // prefix is set only on success, so an empty one marks a failed install.
        if (folder.isValid() &&
            runProgram(QStringLiteral(REELVISTA_CMAKE),
                       {QStringLiteral("--install"), QStringLiteral(REELVISTA_BUILD_DIR),
                        QStringLiteral("--prefix"), target},
                       &log))
            prefix = target;
    }
};

Install& install() {
    static Install once;
    return once;
}

}  // namespace

QString installedPrefix() {
    return install().prefix;
}

QString installLog() {
    return install().log;
}

bool runProgram(const QString& program, const QStringList& arguments, QString* output,
                const QProcessEnvironment& environment, int timeoutMs) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(timeoutMs);
    *output = QString::fromUtf8(process.readAll());
    if (!finished) {
        process.kill();
        process.waitForFinished();
        *output += QStringLiteral("\n(did not finish)");
        return false;
    }
    // The exit code has a meaning only after a normal exit, so a crash is ruled out first.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace reelvista::test

/*
 * Runs the build command without a window on the arguments after the program name; its result
 * becomes the process's exit code.
 */
#include <QCoreApplication>
#include <QTextStream>

#include "builder/BuildCommand.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream progress(stderr);
    return reelvista::builder::runBuildCommand(QCoreApplication::arguments().mid(1), out, progress);
}

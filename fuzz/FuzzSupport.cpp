/*
 * Keeps one application object and one temporary folder for the process, each built on first use,
 * and moves whole files between memory and disk, aborting on a failed write but giving empty bytes
 * for a failed read.
 */
#include "fuzz/FuzzSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace reelvista::fuzz {

void ensureApplication() {
    if (QCoreApplication::instance())
        return;
    // QCoreApplication holds references to argc and argv, so they are static and outlive this
    // call.
    static int argc = 1;
    static char name[] = "reelvista-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

const QString& scratchFolder() {
    static const QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/reelvista-fuzz-XXXXXX"));
    // Checked once, when the path is first built.
    static const QString path = [] {
        FUZZ_CHECK(folder.isValid(), "cannot make a scratch folder");
        return folder.path() + QLatin1Char('/');
    }();
    return path;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write %s",
               path.toUtf8().constData());
    FUZZ_CHECK(file.write(bytes) == bytes.size(), "short write to %s", path.toUtf8().constData());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void emptyFolder(const QString& folder) {
    QDir dir(folder);
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        const QFileInfo info(path);
        // A link to a folder is removed as a file, since recursing through it would empty its
        // target.
        if (info.isDir() && !info.isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

}  // namespace reelvista::fuzz

// Writes the empty library that ships beside the program, unless a library is there
// already: reelvista-empty-library FILE
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include "library/LibraryConnection.h"
#include "library/LibraryError.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        err << "用法: reelvista-empty-library 文件\n";
        return 2;
    }
    const QString file = arguments.at(1);
    // A library that is there already may hold the user's movies: it is never replaced.
    if (QFile::exists(file))
        return 0;
    try {
        reelvista::library::LibraryConnection connection;
        connection.setDatabaseFile(file);
        connection.open();
        connection.close();
    } catch (const reelvista::library::LibraryError& error) {
        err << error.text() << '\n';
        return 1;
    }
    return 0;
}

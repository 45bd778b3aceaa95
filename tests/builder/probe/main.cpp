// A room reading the library: loads the tree as the program does, again and again, and prints
// one line per reading, "ok MOVIES GENRES DIGEST" or "error TEXT", until it has read as often as
// asked (0: until it is killed).
//   library_reader_probe LIBRARY [TIMES]
// LIBRARY is a library file or a PostgreSQL address.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QTextStream>

#include "library/LibraryError.h"
#include "library/LibrarySettings.h"
#include "library/LibraryTreeReader.h"

namespace {

QString readOnce(const reelvista::library::LibraryLocation& location) {
    using namespace reelvista::library;
    QCryptographicHash digest(QCryptographicHash::Md5);
    int total = 0;
    int genres = 0;
    const auto add = [&digest](const QString& text) { digest.addData((text + u'\n').toUtf8()); };
    try {
        LibraryTreeReader(location, {[&](int count) { total = count; },
                                     [&](TreeGenre genre) {
                                         ++genres;
                                         add(genre.name);
                                         for (const TreeArtist& artist : genre.artists) {
                                             add(QLatin1Char(' ') + artist.name);
                                             for (const TreeMovie& movie : artist.movies)
                                                 add(movie.title + u'|' + movie.path);
                                         }
                                         for (const TreeMovie& movie : genre.movies)
                                             add(movie.title + u'|' + movie.path);
                                     },
                                     {}})
            .read();
    } catch (const LibraryError& error) {
        return QStringLiteral("error ") + error.text().simplified();
    }
    return QStringLiteral("ok %1 %2 %3")
        .arg(total)
        .arg(genres)
        .arg(QString::fromLatin1(digest.result().toHex()));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QTextStream out(stdout);
    if (arguments.size() < 2) {
        out << "usage: library_reader_probe LIBRARY [TIMES]\n";
        return 2;
    }
    const auto parsed = reelvista::library::locationFromText(arguments.at(1));
    if (!parsed.problem.isEmpty()) {
        out << "error " << parsed.problem << '\n';
        return 2;
    }
    const int times = arguments.value(2).toInt();
    for (int i = 0; times == 0 || i < times; ++i)
        out << readOnce(parsed.location) << Qt::endl;
    return 0;
}

#include "library/LibraryTreeLoader.h"

#include <QStandardItemModel>

#include "library/LibraryStatements.h"
#include "library/TDM.h"
#include "platform/Rounding.h"

namespace reelvista::library {

namespace {

QStandardItem* makeNode(const QString& text, const QIcon& icon, int movieIndex) {
    auto* node = new QStandardItem(icon, text);
    node->setEditable(false);
    node->setData(movieIndex, kMovieIndexRole);
    return node;
}

}  // namespace

LibraryTreeLoader::LibraryTreeLoader(TDM& dm, QStandardItemModel& tree, QStringList& paths,
                                     QStringList& titles, LibraryTreeIcons icons, Hooks hooks)
    : dm_(dm),
      tree_(tree),
      paths_(paths),
      titles_(titles),
      icons_(std::move(icons)),
      hooks_(std::move(hooks)) {}

int LibraryTreeLoader::percent(int loaded, int total) {
    return total > 0 ? platform::roundHalfEven(100LL * loaded, total) : 0;
}

void LibraryTreeLoader::load() {
    loaded_ = 0;
    total_ = 1;
    paths_.clear();
    titles_.clear();
    tree_.clear();

    dm_.ADOGenre.open(statements::kMovieCount);
    if (dm_.ADOGenre.next())
        total_ = dm_.ADOGenre.value(0).toInt();

    dm_.ADOGenre.open(statements::kGenresInDisplayOrder);
    while (dm_.ADOGenre.next()) {
        const int genreId = dm_.ADOGenre.value(QStringLiteral("YYID")).toInt();
        QStandardItem* genre =
            makeNode(dm_.ADOGenre.value(QStringLiteral("name")).toString(), icons_.genre, -1);
        tree_.appendRow(genre);
        if (hooks_.genreAdded)
            hooks_.genreAdded();

        dm_.ADOArtist.open(statements::artistsOfGenre(genreId));
        while (dm_.ADOArtist.next()) {
            QStandardItem* artist =
                makeNode(dm_.ADOArtist.value(QStringLiteral("name")).toString(), icons_.artist, -1);
            genre->appendRow(artist);
            dm_.ADOMovie.open(
                statements::moviesOfArtist(dm_.ADOArtist.value(QStringLiteral("SwanID")).toInt()));
            addMovies(*artist);
        }
        dm_.ADOMovie.open(statements::artistlessMoviesOfGenre(genreId));
        addMovies(*genre);
    }
    dm_.ADOGenre.close();
    dm_.ADOArtist.close();
    dm_.ADOMovie.close();
}

void LibraryTreeLoader::addMovies(QStandardItem& parent) {
    QList<QStandardItem*> nodes;
    while (dm_.ADOMovie.next()) {
        // Read by position (title, then path): a lookup by name per movie costs a tenth of
        // the whole load.
        const QString title = dm_.ADOMovie.value(statements::kMovieTitleField).toString();
        paths_.append(dm_.ADOMovie.value(statements::kMoviePathField).toString());
        titles_.append(title);
        nodes.append(makeNode(title, icons_.movie, loaded_));
        ++loaded_;
        if (hooks_.progress)
            hooks_.progress(percent(loaded_, total_));
    }
    if (!nodes.isEmpty())
        parent.appendRows(nodes);
}

}  // namespace reelvista::library

#pragma once

#include <QIcon>
#include <QStringList>

#include <functional>

#include "library/LibraryTreeNode.h"

class QStandardItem;
class QStandardItemModel;
class TDM;

namespace reelvista::library {

struct LibraryTreeIcons {
    QIcon genre;
    QIcon artist;
    QIcon movie;
};

// Loads the whole library into a tree model: genres, under each its artists with their
// movies, then the genre's movies without an artist; and the paths and titles of all movies
// in the order their nodes are made. The library is read in one pass of a fixed number of
// statements, whatever the number of genres and artists, and each genre's branch is built
// apart and put into the model whole.
class LibraryTreeLoader {
  public:
    struct Hooks {
        std::function<void()> genreAdded;  // once per genre, to keep the window alive
        // As movies are added, whenever the percentage of the total that they make changes.
        std::function<void(int percent)> progress;
    };

    LibraryTreeLoader(TDM& dm, QStandardItemModel& tree, QStringList& paths, QStringList& titles,
                      LibraryTreeIcons icons, Hooks hooks);

    // Replaces the tree and the lists. Throws LibraryError when the database fails; the
    // genres loaded until then stay, the one being loaded with the nodes it had.
    void load();

    // The progress bar's value after `loaded` of `total` movies.
    static int percent(int loaded, int total);

  private:
    class Rows;
    class ChildNodes;

    void loadGenre(QStandardItem& genre, qint64 genreId, Rows& artistMovies, Rows& artistNames,
                   Rows& artistlessMovies);
    QString artistName(Rows& artistNames, qint64 artistId);
    // Adds the movie of the current row (title and path in the two fields from `titleField`).
    void addMovie(ChildNodes& nodes, const Rows& row, int titleField);

    TDM& dm_;
    QStandardItemModel& tree_;
    QStringList& paths_;
    QStringList& titles_;
    LibraryTreeIcons icons_;
    Hooks hooks_;
    int loaded_ = 0;
    int total_ = 1;
    // The progress bar starts at 0.
    int shownPercent_ = 0;
};

}  // namespace reelvista::library

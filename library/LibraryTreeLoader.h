#pragma once

#include <QIcon>
#include <QStringList>

#include <functional>

class QStandardItem;
class QStandardItemModel;
class TDM;

namespace reelvista::library {

// The item role that holds a node's movie index: its position in the movie lists for a
// movie, −1 for a genre or an artist.
inline constexpr int kMovieIndexRole = Qt::UserRole + 1;

struct LibraryTreeIcons {
    QIcon genre;
    QIcon artist;
    QIcon movie;
};

// Loads the whole library into a tree model: genres, under each its artists with their
// movies, then the genre's movies without an artist; and the paths and titles of all movies
// in the order their nodes are made.
class LibraryTreeLoader {
  public:
    struct Hooks {
        std::function<void()> genreAdded;           // once per genre, to keep the window alive
        std::function<void(int percent)> progress;  // once per movie
    };

    LibraryTreeLoader(TDM& dm, QStandardItemModel& tree, QStringList& paths, QStringList& titles,
                      LibraryTreeIcons icons, Hooks hooks);

    // Replaces the tree and the lists. Throws LibraryError when the database fails; what
    // was loaded until then stays.
    void load();

    // The progress bar's value after `loaded` of `total` movies.
    static int percent(int loaded, int total);

  private:
    void addMovies(QStandardItem& parent);

    TDM& dm_;
    QStandardItemModel& tree_;
    QStringList& paths_;
    QStringList& titles_;
    LibraryTreeIcons icons_;
    Hooks hooks_;
    int loaded_ = 0;
    int total_ = 1;
};

}  // namespace reelvista::library

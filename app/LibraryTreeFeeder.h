#pragma once

#include <QIcon>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <deque>

#include "library/LibraryTreeRows.h"

class QStandardItem;
class QStandardItemModel;

namespace reelvista::app {

struct LibraryTreeIcons {
    QIcon genre;
    QIcon artist;
    QIcon movie;
};

// Turns the genres that the library's worker reads into the tree's nodes, and the movies into
// the paths and titles of the movie lists, a small piece at a time: each piece ends after a few
// milliseconds and the next one runs from a zero timer, so the window paints and answers
// between them. A genre's branch is built apart and goes into the tree whole.
class LibraryTreeFeeder : public QObject {
    Q_OBJECT

  public:
    LibraryTreeFeeder(QStandardItemModel& tree, QStringList& paths, QStringList& titles,
                      LibraryTreeIcons icons, QObject* parent = nullptr);
    ~LibraryTreeFeeder() override;

    // Empties the tree and the lists for a new load.
    void begin();
    // The number of movies the progress counts against.
    void setTotal(int total) { total_ = total; }
    void addGenre(library::TreeGenre genre);
    // No genre follows; finished() comes once the last one is in the tree.
    void finish();
    // Drops what has not been added yet; finished() does not come.
    void abandon();
    bool running() const { return running_; }

  signals:
    // The progress bar's new value, whenever it changes.
    void progress(int percent);
    void finished();

  private:
    struct Position;

    void addPiece();
    // Adds the next node of the front genre; true when that genre is complete.
    bool addNextNode();
    void addMovie(QStandardItem& parent, const library::TreeMovie& movie);

    QStandardItemModel& tree_;
    QStringList& paths_;
    QStringList& titles_;
    LibraryTreeIcons icons_;
    std::deque<library::TreeGenre> genres_;
    // Where the front genre's nodes stand: its node, the artist being added and the next
    // movie.
    QStandardItem* genreNode_ = nullptr;
    QStandardItem* artistNode_ = nullptr;
    qsizetype artist_ = 0;
    qsizetype movie_ = 0;
    qint64 loaded_ = 0;
    int total_ = 1;
    int shownPercent_ = 0;
    bool running_ = false;
    bool finishing_ = false;
    QTimer nextPiece_;
};

}  // namespace reelvista::app

/*
 * Builds the library tree and the two movie lists from queued genres, in short pieces run by a
 * timer. begin() must come first, since addGenre() and finish() do nothing while no load runs.
 * addPiece() takes nodes from the front genre through addNextNode() until its time is up, then
 * starts the timer again. The path and title lists grow in step with the movie nodes, so a node's
 * number is its position in both.
 */
#include "app/LibraryTreeFeeder.h"

#include <QElapsedTimer>
#include <QStandardItemModel>

#include <algorithm>

#include "app/LibraryTreeNode.h"

namespace reelvista::app {

namespace {

// A piece of the work ends after this; the window answers between the pieces.
constexpr qint64 kPieceNs = 8'000'000;
// The clock is read once per this many nodes.
constexpr int kNodesPerClockRead = 64;

}  // namespace

LibraryTreeFeeder::LibraryTreeFeeder(QStandardItemModel& tree, QStringList& paths,
                                     QStringList& titles, LibraryTreeIcons icons, QObject* parent)
    : QObject(parent), tree_(tree), paths_(paths), titles_(titles), icons_(std::move(icons)) {
    nextPiece_.setSingleShot(true);
    nextPiece_.setInterval(0);
    connect(&nextPiece_, &QTimer::timeout, this, &LibraryTreeFeeder::addPiece);
}

// A branch not yet in the tree belongs to the feeder; deleting it also deletes its artists and
// movies. Once appended it belongs to the model, which is why addPiece() then sets genreNode_ to
// null.
LibraryTreeFeeder::~LibraryTreeFeeder() {
    delete genreNode_;
}

void LibraryTreeFeeder::begin() {
    abandon();
    paths_.clear();
    titles_.clear();
    tree_.clear();
    loaded_ = 0;
    total_ = 1;
    shownPercent_ = 0;
    running_ = true;
}

void LibraryTreeFeeder::addGenre(library::TreeGenre genre) {
    if (!running_)
        return;
    // The queue is also empty whenever building has caught up with reading; the larger value
    // covers lists that have outgrown the total.
    if (genres_.empty()) {
        paths_.reserve(std::max<qsizetype>(total_, paths_.size()));
        titles_.reserve(std::max<qsizetype>(total_, titles_.size()));
    }
    genres_.push_back(std::move(genre));
    nextPiece_.start();
}

void LibraryTreeFeeder::finish() {
    if (!running_)
        return;
    finishing_ = true;
    // Even with an empty queue finished() comes from the timer, not from inside this call.
    nextPiece_.start();
}

void LibraryTreeFeeder::abandon() {
    nextPiece_.stop();
    genres_.clear();
    delete genreNode_;
    genreNode_ = nullptr;
    artistNode_ = nullptr;
    running_ = false;
    finishing_ = false;
}

void LibraryTreeFeeder::addPiece() {
    QElapsedTimer clock;
    clock.start();
    int nodes = 0;
    while (!genres_.empty()) {
        if (addNextNode()) {
            tree_.appendRow(genreNode_);
            genreNode_ = nullptr;
            genres_.pop_front();
        }
        // If 64 steps take 3 ms, the clock reads 3, 6 and 9 ms, and the piece ends after 192
        // steps.
        if (++nodes % kNodesPerClockRead == 0 && clock.nsecsElapsed() >= kPieceNs)
            break;
    }
    const int percent = library::loadPercent(loaded_, total_);
    if (percent != shownPercent_) {
        shownPercent_ = percent;
        emit progress(percent);
    }
    // If a slot of progress() calls abandon(), the queue is empty and finishing_ is false here, so
    // neither branch runs. The flags are cleared before finished() so that its slot may begin a
    // new load.
    if (!genres_.empty()) {
        nextPiece_.start();
    } else if (finishing_) {
        running_ = false;
        finishing_ = false;
        emit finished();
    }
}

// A genre with one artist of two movies and one movie of its own takes four calls: genre and
// artist nodes, first movie, second movie, then the genre's own movie, which returns true. An
// artist without movies is finished in the call that creates it.
bool LibraryTreeFeeder::addNextNode() {
    const library::TreeGenre& genre = genres_.front();
    if (!genreNode_) {
        genreNode_ = new LibraryTreeNode(genre.name, icons_.genre, -1);
        artistNode_ = nullptr;
        artist_ = 0;
        movie_ = 0;
    }
    if (artist_ < genre.artists.size()) {
        const library::TreeArtist& artist = genre.artists.at(artist_);
        if (!artistNode_) {
            artistNode_ = new LibraryTreeNode(artist.name, icons_.artist, -1);
            genreNode_->appendRow(artistNode_);
            movie_ = 0;
        } else if (movie_ < artist.movies.size()) {
            addMovie(*artistNode_, artist.movies.at(movie_++));
        }
        if (movie_ >= artist.movies.size()) {
            artistNode_ = nullptr;
            movie_ = 0;
            ++artist_;
        }
        return false;
    }
    if (movie_ < genre.movies.size())
        addMovie(*genreNode_, genre.movies.at(movie_++));
    return movie_ >= genre.movies.size();
}

void LibraryTreeFeeder::addMovie(QStandardItem& parent, const library::TreeMovie& movie) {
    parent.appendRow(new LibraryTreeNode(movie.title, icons_.movie, int(loaded_)));
    paths_.append(movie.path);
    titles_.append(movie.title);
    ++loaded_;
}

}  // namespace reelvista::app

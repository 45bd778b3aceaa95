/*
 * Answers the phones' searches one at a time on a worker thread. ask() leaves a query in pending_;
 * answerNext() takes one, searches without holding the mutex, sends the result through answered()
 * and queues itself again until pending_ is empty. A query that comes before the library is ready
 * gets an answer marked so and waits in unready_, from which setLibrary() brings it back. mutex_
 * guards the library, the waiting queries and queued_, which is true while a turn of answerNext()
 * is queued or running.
 */
#include "phone/PhoneSearch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "search/ResultGroups.h"
#include "search/SearchIndex.h"
#include "search/SearchMatcher.h"
#include "search/SearchQuery.h"
#include "search/TextFolder.h"

namespace reelvista::phone {

// context_ has no parent because Qt does not move an object with a parent to another thread; calls
// queued on it run on the worker.
PhoneSearch::PhoneSearch(QObject* parent) : QObject(parent), context_(std::make_unique<QObject>()) {
    thread_.setObjectName(QStringLiteral("phone search"));
    context_->moveToThread(&thread_);
    thread_.start();
}

PhoneSearch::~PhoneSearch() {
    thread_.quit();
    // Lets a running search finish, so the worker no longer uses this object's members when they
    // go.
    thread_.wait();
    // Made and used on the worker only; it goes once the worker has ended.
    folder_.reset();
}

void PhoneSearch::setLibrary(int generation, std::shared_ptr<const search::LibraryRows> rows,
                             std::shared_ptr<const search::SearchIndex> index) {
    {
        const std::lock_guard lock(mutex_);
        // Generation, rows and index change under one lock, so a search never pairs one library's
        // rows with another's generation.
        generation_ = generation;
        rows_ = std::move(rows);
        index_ = std::move(index);
        if (!index_ || unready_.isEmpty())
            return;
        // A query already pending is newer than the unready one and stays.
        for (auto it = unready_.cbegin(); it != unready_.cend(); ++it)
            if (!pending_.contains(it.key()))
                pending_.insert(it.key(), it.value());
        unready_.clear();
        if (queued_)
            return;
        queued_ = true;
    }
    QMetaObject::invokeMethod(
        context_.get(), [this] { answerNext(); }, Qt::QueuedConnection);
}

void PhoneSearch::ask(quint64 asker, qint64 sequence, const QString& text) {
    {
        const std::lock_guard lock(mutex_);
        // Replaces a waiting query of the same asker: if "a", "ab" and "abc" come during another's
        // search, only "abc" is answered.
        pending_.insert(asker, Pending{sequence, text});
        if (queued_)
            return;
        queued_ = true;
    }
    QMetaObject::invokeMethod(
        context_.get(), [this] { answerNext(); }, Qt::QueuedConnection);
}

// A query the worker has already taken is still answered, so answered() can come for an asker
// after this call.
void PhoneSearch::forget(quint64 asker) {
    const std::lock_guard lock(mutex_);
    pending_.remove(asker);
    unready_.remove(asker);
}

void PhoneSearch::answerNext() {
    quint64 asker = 0;
    Pending pending;
    int generation = 0;
    std::shared_ptr<const search::LibraryRows> rows;
    std::shared_ptr<const search::SearchIndex> index;
    {
        const std::lock_guard lock(mutex_);
        if (pending_.isEmpty()) {
            // Cleared under the same lock that found pending_ empty; otherwise an ask() in between
            // would see true and queue no turn for its query.
            queued_ = false;
            return;
        }
        const auto first = pending_.begin();
        asker = first.key();
        pending = std::move(first.value());
        pending_.erase(first);
        generation = generation_;
        rows = rows_;
        index = index_;
    }
    if (!folder_)
        folder_ = std::make_unique<search::TextFolder>();
    // An index whose count differs from the rows, say 1180 against 1200, does not belong to them,
    // and its numbers could name the wrong movies.
    const bool ready = rows && index && index->movieCount() == int(rows->movies.size());
    QByteArray message =
        answer(generation, rows.get(), index.get(), *folder_, pending.sequence, pending.text);
    {
        const std::lock_guard lock(mutex_);
        // A newer query of the asker's, if one is on its way, is answered in its place.
        if (ready) {
            unready_.remove(asker);
        } else if (!pending_.contains(asker)) {
            // The index may have come meanwhile: then this loop answers it again now.
            if (index_ && rows_)
                pending_.insert(asker, pending);
            else
                unready_.insert(asker, pending);
        }
    }
    QMetaObject::invokeMethod(
        this, [this, asker, message = std::move(message)] { emit answered(asker, message); },
        Qt::QueuedConnection);
    // The next asker's turn comes after the events already queued on this thread.
    QMetaObject::invokeMethod(
        context_.get(), [this] { answerNext(); }, Qt::QueuedConnection);
}

QByteArray PhoneSearch::answer(int generation, const search::LibraryRows* rows,
                               const search::SearchIndex* index, const search::TextFolder& folder,
                               qint64 sequence, const QString& text) {
    QJsonObject message{{QStringLiteral("t"), QStringLiteral("results")},
                        {QStringLiteral("n"), double(sequence)},
                        {QStringLiteral("q"), text}};
    const bool ready = rows && index && index->movieCount() == int(rows->movies.size());
    message.insert(QStringLiteral("ready"), ready);
    QJsonArray songs;
    qsizetype total = 0;
    // A movie's number is its place in rows->movies, so it means something only with its
    // generation: library 3, movie 17 gives "3.17", which songId() in PhoneRequests takes apart
    // again.
    if (ready) {
        const search::SearchAnswer found =
            search::findMovies(*index, search::parseQuery(text, folder), kListedSongs);
        total = found.total;
        // In the order the window lists them: under their genre and artist, by rank.
        for (const search::ResultGenre& genre : search::groupByGenreAndArtist(*index, found.best))
            for (const search::ResultGroup& group : genre.groups)
                for (int movie : group.movies)
                    songs.append(QJsonObject{
                        {QStringLiteral("id"), QStringLiteral("%1.%2").arg(generation).arg(movie)},
                        {QStringLiteral("title"), rows->movies[std::size_t(movie)].title},
                        {QStringLiteral("artist"),
                         group.artist < 0 ? QString() : index->artistName(group.artist)},
                        {QStringLiteral("genre"), index->genreName(genre.genre)}});
    }
    message.insert(QStringLiteral("total"), double(total));
    message.insert(QStringLiteral("songs"), songs);
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

}  // namespace reelvista::phone

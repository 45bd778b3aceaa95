/*
 * Runs index builds and queries on one worker thread by posting calls to context_, which lives
 * there, and posts the signals back to the service's own thread. Builds and queries so take turns,
 * and the mutex guards only the state that callers share with the worker. A generation number,
 * compared under the mutex, decides whether a build or an index still counts.
 */
#include "search/SearchService.h"

#include <QElapsedTimer>

#include "platform/LogCategories.h"
#include "search/SearchIndex.h"
#include "search/SearchQuery.h"
#include "search/TextFolder.h"

namespace reelvista::search {

SearchService::SearchService(QObject* parent)
    : QObject(parent), context_(std::make_unique<QObject>()) {
    thread_.setObjectName(QStringLiteral("search"));
    context_->moveToThread(&thread_);
    thread_.start();
}

SearchService::~SearchService() {
    // The running call uses the members, so the thread has to end before they are destroyed.
    thread_.quit();
    thread_.wait();
}

// Created by the first build or query, hence on the worker thread, and reused by later ones.
const TextFolder& SearchService::folder() {
    if (!folder_)
        folder_ = std::make_unique<TextFolder>();
    return *folder_;
}

void SearchService::setRows(int generation, std::shared_ptr<const LibraryRows> rows) {
    {
        const std::lock_guard lock(mutex_);
        // Set before the build is posted, so that a build still queued for another generation
        // returns without doing its work.
        wantedGeneration_ = generation;
        cleared_ = false;
    }
    QMetaObject::invokeMethod(
        context_.get(), [this, generation, rows = std::move(rows)] { build(generation, rows); },
        Qt::QueuedConnection);
}

void SearchService::clear() {
    const std::lock_guard lock(mutex_);
    // Only the flag changes: index_ stays held until a later build replaces it, but checks made
    // from now on treat it as gone.
    cleared_ = true;
}

void SearchService::build(int generation, const std::shared_ptr<const LibraryRows>& rows) {
    {
        const std::lock_guard lock(mutex_);
        if (generation != wantedGeneration_ || cleared_)
            return;
    }
    QElapsedTimer clock;
    clock.start();
    // Built with the mutex released, so that ask() and index() need not wait for it.
    std::shared_ptr<const SearchIndex> index = SearchIndex::build(*rows, folder());
    const double ms = clock.nsecsElapsed() / 1e6;
    qCInfo(lcSearch) << "index of" << index->movieCount() << "movies built in" << ms << "ms,"
                     << index->memoryBytes() / 1024 << "KiB";
    {
        const std::lock_guard lock(mutex_);
        lastBuildMs_ = ms;
        // Checked again because setRows() or clear() may have come during the build; its time is
        // recorded even when its index is discarded.
        if (generation != wantedGeneration_ || cleared_)
            return;
        index_ = std::move(index);
        indexGeneration_ = generation;
    }
    QMetaObject::invokeMethod(
        this, [this, generation] { emit indexReady(generation); }, Qt::QueuedConnection);
}

void SearchService::ask(const QString& text, int limit) {
    {
        const std::lock_guard lock(mutex_);
        // Overwrites a query still waiting: "l", "li" and "liu" asked during one search leave
        // "liu" and a single queued call.
        pending_ = Pending{text, limit};
        if (queued_)
            return;
        queued_ = true;
    }
    QMetaObject::invokeMethod(
        context_.get(), [this] { answerPending(); }, Qt::QueuedConnection);
}

void SearchService::answerPending() {
    Pending pending;
    bool usable = false;
    {
        const std::lock_guard lock(mutex_);
        // Reset before the search, so that an ask() arriving during it queues another call.
        queued_ = false;
        if (!pending_)
            return;
        pending = std::move(*pending_);
        pending_.reset();
        usable = !cleared_ && index_ && indexGeneration_ == wantedGeneration_;
    }
    SearchResult result;
    result.text = pending.text;
    // A setRows() or clear() from here on does not withdraw the answer; receivers can tell by its
    // generation which library it came from.
    if (usable) {
        result.ready = true;
        result.generation = indexGeneration_;
        result.index = index_;
        result.answer = findMovies(*index_, parseQuery(pending.text, folder()), pending.limit);
        result.groups = groupByGenreAndArtist(*index_, result.answer.best);
    }
    QMetaObject::invokeMethod(
        this, [this, result = std::move(result)] { emit answered(result); }, Qt::QueuedConnection);
}

std::shared_ptr<const SearchIndex> SearchService::index(int generation) const {
    const std::lock_guard lock(mutex_);
    // While a newer library is being built, the old index is still held but its generation is no
    // longer the wanted one, so it is refused too.
    if (cleared_ || !index_ || indexGeneration_ != generation || wantedGeneration_ != generation)
        return nullptr;
    return index_;
}

double SearchService::lastBuildMs() const {
    const std::lock_guard lock(mutex_);
    return lastBuildMs_;
}

}  // namespace reelvista::search

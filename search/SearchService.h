#pragma once

#include <QObject>
#include <QString>
#include <QThread>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "search/LibraryRows.h"
#include "search/ResultGroups.h"
#include "search/SearchMatcher.h"

namespace reelvista::search {

class SearchIndex;
class TextFolder;

// The answer to one query.
struct SearchResult {
    QString text;
    // The library the answer belongs to, as given to setRows().
    int generation = 0;
    // False while no index has been built for the library: nothing was searched.
    bool ready = false;
    SearchAnswer answer;
    std::vector<ResultGenre> groups;
    // The index searched, for the names of the genres and artists.
    std::shared_ptr<const SearchIndex> index;
};

// Builds the index of a library and answers queries on a thread of its own, so that neither
// holds the thread that asks. Answers come as signals in the thread the service lives in. Of
// the queries asked while one is answered only the last is answered next: typing fast skips
// the answers nobody would read.
class SearchService : public QObject {
    Q_OBJECT
  public:
    explicit SearchService(QObject* parent = nullptr);
    // Waits for the query or build under way.
    ~SearchService() override;

    // Builds the index of these rows; answers use it once it is ready. A later call replaces
    // an earlier one.
    void setRows(int generation, std::shared_ptr<const LibraryRows> rows);
    // Drops the index: queries answer "not ready" until the next setRows().
    void clear();
    // Answers with at most `limit` movies.
    void ask(const QString& text, int limit);

    // The index built for that library, or null while it is not (or no longer) the one in use.
    // Read-only, and so safe to search from any thread.
    std::shared_ptr<const SearchIndex> index(int generation) const;

    // How long the last index took to build, in milliseconds; −1 before the first.
    double lastBuildMs() const;

  signals:
    void indexReady(int generation);
    void answered(const reelvista::search::SearchResult& result);

  private:
    struct Pending {
        QString text;
        int limit = 0;
    };

    void answerPending();
    void build(int generation, const std::shared_ptr<const LibraryRows>& rows);
    const TextFolder& folder();

    QThread thread_;
    std::unique_ptr<QObject> context_;
    // Touched on the service's thread only.
    std::unique_ptr<TextFolder> folder_;
    mutable std::mutex mutex_;
    // Written on the service's thread under the mutex, read there without it.
    std::shared_ptr<const SearchIndex> index_;
    int indexGeneration_ = 0;
    // The newest library asked for; older builds are skipped.
    int wantedGeneration_ = 0;
    bool cleared_ = true;
    std::optional<Pending> pending_;
    bool queued_ = false;
    double lastBuildMs_ = -1;
};

}  // namespace reelvista::search

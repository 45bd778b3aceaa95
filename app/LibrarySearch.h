#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

#include "app/LibraryTreeFeeder.h"
#include "search/LibraryRows.h"

class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTreeView;
class QWidget;

namespace reelvista::search {
class SearchIndex;
class SearchService;
struct SearchResult;
}  // namespace reelvista::search

namespace reelvista::app {

class Commands;

// The search box over the library tree. Each keystroke asks the search for the movies that
// match; the answer goes into a model of its own, under genre and artist as in the tree, and
// the pane shows that model in the tree's place. An empty box gives the tree back.
class LibrarySearch : public QObject {
    Q_OBJECT
  public:
    // At most this many movies are shown; the count says how many match.
    static constexpr int kShownMovies = 1000;

    struct Context {
        QWidget* parent;
        QTreeView* tree;
        const QStringList& titles;  // the movie titles in tree order
        LibraryTreeIcons icons;
        // Shows the results in the tree's place, or (null) gives the tree back as it was.
        std::function<void(QStandardItemModel* results)> showResults;
        // What a double click on the movie selected in the view does.
        std::function<void()> playSelected;
    };
    LibrarySearch(Context context, Commands& commands);
    ~LibrarySearch() override;

    // The box and the line under it that counts the movies found.
    QWidget* widget() const { return panel_; }
    QLineEdit* box() const { return Edit_Search; }
    // The text whose answer the view shows; empty while it shows the tree.
    const QString& shownText() const { return shownText_; }

    // A tree load begins, the tree back in the view: the results would point into movie lists
    // being replaced.
    void loadStarted(int generation);
    // The rows of that load were read: the index is built from them.
    void indexRows(int generation, std::shared_ptr<const search::LibraryRows> rows);
    // The tree of that load is complete.
    void loadEnded(int generation);

  signals:
    // The index of the library of that load is ready, for other searches of the same library.
    void libraryIndexed(int generation, std::shared_ptr<const reelvista::search::LibraryRows> rows,
                        std::shared_ptr<const reelvista::search::SearchIndex> index);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Edit_SearchChange(const QString& text);
    void Edit_SearchFocus();
    void askIfReady();
    void answered(const search::SearchResult& result);
    void fillResults(const search::SearchResult& result);
    void showCount(const QString& text);
    bool searchable() const;

    Context context_;
    std::unique_ptr<search::SearchService> service_;
    QWidget* panel_;
    QLineEdit* Edit_Search;
    QLabel* Lab_SearchCount;
    QStandardItemModel* results_;
    int generation_ = 0;
    int indexGeneration_ = -1;
    std::shared_ptr<const search::LibraryRows> rows_;
    bool treeReady_ = false;
    bool showing_ = false;
    // The text whose answer is in the view, while there is one.
    QString shownText_;
};

}  // namespace reelvista::app

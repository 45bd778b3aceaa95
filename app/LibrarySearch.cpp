/*
 * Turns the text of a search box into a tree of genres, artists and movies that takes the library
 * tree's place in the same view. A keystroke goes to the search service, the service's answer
 * fills results_, and the callbacks in context_ swap the models and play the chosen movie. A load
 * is announced by loadStarted(); indexRows() and loadEnded() count only when they carry that
 * load's generation. Text typed before both the tree and the index are ready stays in the box and
 * is asked once they are.
 */
#include "app/LibrarySearch.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/Commands.h"
#include "app/LibraryTreeNode.h"
#include "search/SearchIndex.h"
#include "search/SearchService.h"

namespace reelvista::app {

LibrarySearch::LibrarySearch(Context context, Commands& commands)
    : QObject(context.parent),
      context_(std::move(context)),
      service_(std::make_unique<search::SearchService>()) {
    setObjectName(QStringLiteral("LibrarySearch"));
    panel_ = named(new QWidget(context_.parent), "SearchPanel");
    auto* layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(0, 0, 0, 2);
    layout->setSpacing(1);
    Edit_Search = named(new QLineEdit(panel_), "Edit_Search");
    Edit_Search->setAccessibleName(QStringLiteral("搜索"));
    Edit_Search->setPlaceholderText(QStringLiteral("搜索歌名、歌手或拼音首字母"));
    Edit_Search->setClearButtonEnabled(true);
    Edit_Search->installEventFilter(this);
    Lab_SearchCount = named(new QLabel(panel_), "Lab_SearchCount");
    Lab_SearchCount->hide();
    layout->addWidget(Edit_Search);
    layout->addWidget(Lab_SearchCount);

    results_ = new QStandardItemModel(this);
    results_->setObjectName(QStringLiteral("searchResults"));

    commands.add(Command::Edit_SearchFocus, [this] { Edit_SearchFocus(); });
    connect(Edit_Search, &QLineEdit::textChanged, this, &LibrarySearch::Edit_SearchChange);
    connect(service_.get(), &search::SearchService::answered, this, &LibrarySearch::answered);
    // The index may be ready before or after the tree is complete, so this and loadEnded() both
    // try the waiting text. An index of an older load is not announced, since rows_ belongs to the
    // current one.
    connect(service_.get(), &search::SearchService::indexReady, this, [this](int generation) {
        indexGeneration_ = generation;
        askIfReady();
        if (generation == generation_ && rows_)
            if (auto index = service_->index(generation))
                emit libraryIndexed(generation, rows_, std::move(index));
    });
}

// Defined here because the header only declares SearchService, and unique_ptr needs the complete
// type to delete it.
LibrarySearch::~LibrarySearch() = default;

// loadStarted() leaves indexGeneration_ alone: the old number no longer equals generation_, so a
// new load makes this false until its own index arrives. The start values -1 and 0 differ for the
// same reason.
bool LibrarySearch::searchable() const {
    return treeReady_ && indexGeneration_ == generation_;
}

void LibrarySearch::loadStarted(int generation) {
    generation_ = generation;
    treeReady_ = false;
    rows_.reset();
    service_->clear();
    // The pane has given the tree back already.
    showing_ = false;
    shownText_.clear();
    results_->clear();
    if (!Edit_Search->text().trimmed().isEmpty())
        showCount(QStringLiteral("正在准备搜索…"));
}

void LibrarySearch::indexRows(int generation, std::shared_ptr<const search::LibraryRows> rows) {
    if (generation != generation_)
        return;
    // Kept before the move empties the argument: libraryIndexed() hands out these rows together
    // with their index.
    rows_ = rows;
    service_->setRows(generation, std::move(rows));
}

void LibrarySearch::loadEnded(int generation) {
    if (generation != generation_)
        return;
    treeReady_ = true;
    askIfReady();
}

void LibrarySearch::Edit_SearchFocus() {
    Edit_Search->setFocus(Qt::ShortcutFocusReason);
    Edit_Search->selectAll();
}

// Spaces alone count as an empty box. The tree goes back into the view before results_ is cleared,
// so the view does not lose its rows while it still shows them.
void LibrarySearch::Edit_SearchChange(const QString& text) {
    if (text.trimmed().isEmpty()) {
        Lab_SearchCount->hide();
        shownText_.clear();
        if (showing_) {
            showing_ = false;
            context_.showResults(nullptr);
            results_->clear();
        }
        return;
    }
    askIfReady();
}

// Nothing is queued while the library is being prepared: the box is read again at each try, so the
// latest text is asked. It is passed untrimmed because answered() compares the answer's text with
// the box exactly.
void LibrarySearch::askIfReady() {
    const QString text = Edit_Search->text();
    if (text.trimmed().isEmpty())
        return;
    if (!searchable()) {
        showCount(QStringLiteral("正在准备搜索…"));
        return;
    }
    service_->ask(text, kShownMovies);
}

void LibrarySearch::answered(const search::SearchResult& result) {
    // A newer text is on its way; its answer follows.
    if (result.text != Edit_Search->text())
        return;
    // The movie numbers in an answer are positions in context_.titles, so an answer from another
    // load, or one before the tree is complete, would name the wrong movies.
    if (!result.ready || result.generation != generation_ || !treeReady_)
        return;
    fillResults(result);
    // The total counts the matches, best holds those returned: with 2500 matches and 1000 returned
    // the label reads "找到 2500 个，显示前 1000 个".
    const qsizetype total = result.answer.total;
    if (total == 0)
        showCount(QStringLiteral("没有找到"));
    else if (total > qsizetype(result.answer.best.size()))
        showCount(
            QStringLiteral("找到 %1 个，显示前 %2 个").arg(total).arg(result.answer.best.size()));
    else
        showCount(QStringLiteral("找到 %1 个").arg(total));
}

void LibrarySearch::fillResults(const search::SearchResult& result) {
    const search::SearchIndex& index = *result.index;
    QList<QStandardItem*> genres;
    genres.reserve(qsizetype(result.groups.size()));
    QStandardItem* first = nullptr;
    // The node carries the same movie number as in the whole tree, so code that reads
    // kMovieIndexRole works on either model. The first node made is remembered, which is the top
    // movie in display order.
    auto movieNode = [&](int movie) {
        auto* node = new LibraryTreeNode(context_.titles.value(movie), context_.icons.movie, movie);
        if (!first)
            first = node;
        return node;
    };
    for (const search::ResultGenre& genre : result.groups) {
        auto* genreNode =
            new LibraryTreeNode(index.genreName(genre.genre), context_.icons.genre, -1);
        for (const search::ResultGroup& group : genre.groups) {
            // A negative artist puts the movie directly under its genre. Only the group's first
            // movie is read, so such a group must not be empty.
            if (group.artist < 0) {
                genreNode->appendRow(movieNode(group.movies.front()));
                continue;
            }
            auto* artistNode =
                new LibraryTreeNode(index.artistName(group.artist), context_.icons.artist, -1);
            QList<QStandardItem*> movies;
            movies.reserve(qsizetype(group.movies.size()));
            for (int movie : group.movies)
                movies << movieNode(movie);
            artistNode->appendRows(movies);
            genreNode->appendRow(artistNode);
        }
        genres << genreNode;
    }
    results_->clear();
    // One by one: appendRows() would not tell the genres' children which model they are in.
    for (QStandardItem* genre : std::as_const(genres))
        results_->appendRow(genre);
    shownText_ = result.text;
    // Later answers refill the model that the view already has; the pane is called only for the
    // change from tree to results.
    if (!showing_) {
        showing_ = true;
        context_.showResults(results_);
    }
    context_.tree->expandAll();
    // An item has a valid index only once it is in a model, and the view must already show that
    // model, so the selection comes last. With it set, Enter can play the top movie straight from
    // the box.
    if (first) {
        context_.tree->setCurrentIndex(first->index());
        context_.tree->scrollTo(first->index());
    }
}

void LibrarySearch::showCount(const QString& text) {
    Lab_SearchCount->setText(text);
    Lab_SearchCount->show();
}

bool LibrarySearch::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Edit_Search || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Escape works through textChanged, which hides the count and gives the tree back. Enter is
    // consumed even when nothing plays; genre and artist rows carry -1 and are passed over. Down
    // moves into the results, and without results it is left to the box.
    switch (key->key()) {
        case Qt::Key_Escape:
            Edit_Search->clear();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Only the answer to what the box says: before it comes Enter plays nothing.
            if (showing_ && shownText_ == Edit_Search->text() &&
                context_.tree->currentIndex().isValid() &&
                context_.tree->currentIndex().data(kMovieIndexRole).toInt() >= 0)
                context_.playSelected();
            return true;
        case Qt::Key_Down:
            if (showing_)
                context_.tree->setFocus(Qt::OtherFocusReason);
            return showing_;
        default:
            return QObject::eventFilter(watched, event);
    }
}

}  // namespace reelvista::app

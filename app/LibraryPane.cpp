/*
 * Shows the movie library as a tree with a search box above it and the play list below it, and
 * turns clicks in them into changes of the list or calls to the player. A load runs on the data
 * module's worker: it posts genres through the outbox, the feeder puts them into the tree, and
 * loadEnded() frees the library lock. Each load has a generation number, and answers of an older
 * one are dropped. The selected movie is an index into MoviePaths and MovieTitles, which the tree
 * and the search results share.
 */
#include "app/LibraryPane.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/Commands.h"
#include "app/LibrarySearch.h"
#include "app/LibraryTreeFeeder.h"
#include "app/LibraryTreeNode.h"
#include "app/PlayListModel.h"
#include "app/PlayListView.h"
#include "app/Player.h"
#include "app/StatusPanels.h"
#include "app/WindowLayout.h"
#include "builder/BuilderLauncher.h"
#include "builder/TForm_Auto.h"
#include "library/LibraryError.h"
#include "library/LibrarySettings.h"
#include "library/LibraryTreeReader.h"
#include "library/LibraryWorker.h"
#include "library/PlayList.h"
#include "library/PlayNext.h"
#include "library/TDM.h"
#include "platform/LogCategories.h"
#include "platform/ProgramPaths.h"
#include "resources/Icons.h"

namespace reelvista::app {

using namespace std::chrono_literals;

namespace {

constexpr int kLibraryLoadDelayMs = 10;
// How long a close that cannot be refused waits for the worker.
constexpr auto kShutDownWait = 1500ms;
constexpr int kLoadingPathPanelWidth = 30;
const QString kServerAwayNotice = QStringLiteral("电影库服务器连接不上，显示的是上次载入的电影库");
constexpr int kProgressPanelWidth = 474;

LibraryTreeIcons treeIcons() {
    return {resources::genreFolderIcon(), resources::artistFolderIcon(), resources::movieIcon()};
}

// Adds a genre read for the tree to what the search indexes, in the tree's order of movies.
void addSearchRows(search::LibraryRows& rows, const library::TreeGenre& genre) {
    // The indexes are the sizes before the append. For a first genre with one artist of two movies
    // and one movie of its own, the rows are (genre 0, artist 0) twice, then (0, -1), where -1
    // means no artist.
    const int genreIndex = int(rows.genres.size());
    rows.genres << genre.name;
    for (const library::TreeArtist& artist : genre.artists) {
        const int artistIndex = int(rows.artists.size());
        rows.artists << artist.name;
        for (const library::TreeMovie& movie : artist.movies)
            rows.movies.push_back({movie.title, genreIndex, artistIndex});
    }
    for (const library::TreeMovie& movie : genre.movies)
        rows.movies.push_back({movie.title, genreIndex, -1});
}

}  // namespace

LibraryPane::LibraryPane(Context context, Commands& commands)
    : QObject(context.window),
      window_(context.window),
      statusPanels_(context.statusPanels),
      dm_(context.dm),
      list_(context.playList),
      player_(context.player),
      videoFullScreen_(std::move(context.videoFullScreen)),
      settingsFolder_(platform::programPaths().settingsFolder),
      outbox_(std::make_shared<library::Outbox>(this)) {
    setObjectName(QStringLiteral("LibraryPane"));
    auto* layout = new QVBoxLayout(context.listPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    TreeView_list = named(new QTreeView(context.listPanel), "TreeView_list");
    TreeView_list->setHeaderHidden(true);
    epGrid_List = named(new PlayListView(context.listPanel), "epGrid_List");
    // The search gets the tree view and the titles, so the view must exist by now. It calls back
    // with a model of results to show, or with null when the whole tree is to return as the user
    // left it.
    search_ = new LibrarySearch({context.listPanel, TreeView_list, MovieTitles, treeIcons(),
                                 [this](QStandardItemModel* results) {
                                     if (results)
                                         showSearchResults(results);
                                     else
                                         showWholeTree(true);
                                 },
                                 [this] { TreeView_listDblClick(); }},
                                commands);
    // Its answers call back into the pane: it goes with the pane.
    search_->setParent(this);
    layout->addWidget(search_->widget());
    layout->addWidget(TreeView_list, 1);
    layout->addWidget(epGrid_List);

    Timerupdatelist.setObjectName(QStringLiteral("Timerupdatelist"));
    Timerupdatelist.setInterval(kLibraryLoadDelayMs);
    // The timer stops itself, so one start gives one load. If the lock is taken at that moment,
    // UpdateMovielist() returns and the request is not repeated.
    connect(&Timerupdatelist, &QTimer::timeout, this, [this] {
        Timerupdatelist.stop();
        UpdateMovielist();
    });

    // The order matters for buildTree(): it puts an event filter on the search box and fills the
    // progress panel, and its context menu opens the PopupMenu_List made by registerCommands().
    registerCommands(commands);
    buildTree();
    buildPlayList();
}

LibraryPane::~LibraryPane() {
    // A load still running on the worker holds its own reference to the outbox but a bare pointer
    // to the pane, so the outbox is closed before the pane's members go.
    outbox_->close();
}

void LibraryPane::setUserFolderProblem(const QString& problem) {
    userFolderProblem_ = problem;
    qCWarning(lcLibrary).noquote() << problem;
    // The box waits for the event loop, so this can be called while the window is still being set
    // up. The closure keeps the window and a copy of the text, not the pane, and open() does not
    // block the caller.
    QTimer::singleShot(0, window_, [window = window_, problem] {
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Reelvista"), problem,
                                    QMessageBox::Ok, window);
        box->setObjectName(QStringLiteral("UserFolderBox"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
}

bool LibraryPane::libraryBusy() const {
    return dm_.lock.busy();
}

void LibraryPane::registerCommands(Commands& commands) {
    commands.add(Command::Menu_MoviedatabaseClick, [this] { Menu_MoviedatabaseClick(); });
    commands.add(Command::TreeView_listDblClick, [this] { TreeView_listDblClick(); });
    commands.add(Command::Menu_AddListClick, [this] { Menu_AddListClick(); });
    commands.add(Command::Menu_listClick, [this] { Menu_listClick(); });
    commands.add(Command::Menu_RemoveClick, [this] { Menu_RemoveClick(); });
    commands.add(Command::Menu_ClearClick, [this] { Menu_ClearClick(); });
    commands.add(Command::MenuUPClick, [this] { MenuUPClick(); });
    commands.add(Command::MenuDownClick, [this] { MenuDownClick(); });
    commands.add(Command::epGrid_ListDblClick, [this] { epGrid_ListDblClick(); });
    commands.add(Command::Menu_PlayNextClick, [this] { Menu_PlayNextClick(); });
    commands.add(Command::Menu_PlayNextlistClick, [this] { Menu_PlayNextlistClick(); });
    // Built here, the items stay with their commands.
    static constexpr MenuEntry kTreeMenu[] = {
        {"Menu_PlayNow", "立即播放", Command::TreeView_listDblClick},
        {"Menu_PlayNext", "下一首播放", Command::Menu_PlayNextClick},
        kMenuSeparator,
        {"Menu_AddList", "增加到列表", Command::Menu_AddListClick},
        kMenuSeparator,
        {"Menu_MovieDB", "建立电影数据库  ", Command::Menu_MoviedatabaseClick},
    };
    static constexpr MenuEntry kPlayListMenu[] = {
        {"Menu_Remove", "移除", Command::Menu_RemoveClick},
        kMenuSeparator,
        {"Menu_Clear", "全部清除", Command::Menu_ClearClick},
        kMenuSeparator,
        {"MenuUP", "向上", Command::MenuUPClick},
        {"MenuDown", "下移", Command::MenuDownClick},
        kMenuSeparator,
        {"Menu_Playnowlist", "立即播放", Command::epGrid_ListDblClick},
        {"Menu_PlayNextlist", "下一首播放", Command::Menu_PlayNextlistClick},
    };
    PopupMenu_List = named(new QMenu(window_), "PopupMenu_List");
    addMenuEntries(PopupMenu_List, commands, kTreeMenu);
    PopupMenu_eplist = named(new QMenu(window_), "PopupMenu_eplist");
    addMenuEntries(PopupMenu_eplist, commands, kPlayListMenu);
}

// ---- the library tree

void LibraryPane::buildTree() {
    libraryTree = new QStandardItemModel(this);
    libraryTree->setObjectName(QStringLiteral("libraryTree"));
    TreeView_list->setModel(libraryTree);
    TreeView_list->setIndentation(19);
    TreeView_list->setUniformRowHeights(true);
    TreeView_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The selection model that the view made for the library tree is kept for good. showModel()
    // puts it back after a search, with its current item and this connection intact.
    treeSelection_ = TreeView_list->selectionModel();
    connect(treeSelection_, &QItemSelectionModel::currentChanged, this,
            &LibraryPane::TreeView_listChange);
    // A double click, or Enter on the keyboard.
    connect(TreeView_list, &QAbstractItemView::activated, this,
            &LibraryPane::TreeView_listActivated);
    connect(TreeView_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        libraryAskedFor();
        PopupMenu_List->popup(TreeView_list->viewport()->mapToGlobal(at));
    });
    // Focus and mouse presses are watched on three objects. The viewport needs a filter of its
    // own, because a click on the rows of a scrolling view arrives there and not at the view.
    TreeView_list->installEventFilter(this);
    TreeView_list->viewport()->installEventFilter(this);
    search_->box()->installEventFilter(this);

    ProgressBar1 = named(new QProgressBar(statusPanels_.progressPanel()), "ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    auto* layout = new QHBoxLayout(statusPanels_.progressPanel());
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(ProgressBar1);
    ProgressBar1->hide();

    feeder_ = new LibraryTreeFeeder(*libraryTree, MoviePaths, MovieTitles, treeIcons(), this);
    connect(feeder_, &LibraryTreeFeeder::progress, ProgressBar1, &QProgressBar::setValue);
    connect(feeder_, &LibraryTreeFeeder::finished, this, &LibraryPane::loadEnded);
}

// Starts a load and returns at once; the rest happens in posted calls. From here on the lock is
// held, and each way out has to reach loadEnded(), which releases it and undoes the wait cursor,
// the progress bar and the panel widths.
void LibraryPane::UpdateMovielist() {
    // A load asked for during a load or a build would read a library that is being replaced.
    if (!dm_.lock.tryBeginLoad())
        return;
    Timerupdatelist.stop();
    TreeView_list->setCursor(Qt::WaitCursor);
    statusPanels_.setText(0, QStringLiteral("载入..."));
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    statusPanels_.setWidth(1, kLoadingPathPanelWidth);
    statusPanels_.setWidth(2, kProgressPanelWidth);

    loadFailure_.clear();
    loadFailureReason_ = library::LibraryError::Reason::Other;
    // The number ties posted answers to this load. They compare it when they run, not when they
    // are posted, so an answer still waiting when a newer load or shutDown() raises the number
    // does nothing.
    const int generation = ++loadGeneration_;
    qCInfo(lcLibrary) << "tree load started";
    // Read again at each load, so that a changed setting counts from the next one on.
    const library::LibrarySettings settings =
        library::loadLibrarySettings(settingsFolder_, libraryFolder_);
    pathMap_ = settings.pathMap;
    for (const QString& problem : pathMap_.problems())
        qCWarning(lcLibrary).noquote() << "PathMap: not a pair of prefixes:" << problem;
    if (!settings.serverProblem.isEmpty()) {
        // The local file must not stand in for the server silently.
        loadRead(generation, settings.serverProblem, loadFailureReason_);
        return;
    }
    dm_.setLibraryLocation(settings.location);
    // The tree, its lists and the search stay as they are until the library has answered: a
    // server that is away leaves the user what was loaded before.
    dm_.worker.start([outbox = outbox_, pane = this, generation,
                      location = dm_.location()](const library::CancelToken& cancel) {
        auto rows = std::make_shared<search::LibraryRows>();
        library::LibraryTreeReader reader(
            location, {[&](int total) {
                           outbox->post([pane, generation, total] {
                               if (generation == pane->loadGeneration_)
                                   pane->loadAnswered(generation, total);
                           });
                       },
                       [&](library::TreeGenre genre) {
                           // The search rows are taken before the genre is moved into the posted
                           // closure, since its contents cannot be relied on here afterwards.
                           addSearchRows(*rows, genre);
                           outbox->post([pane, generation, genre = std::move(genre)]() mutable {
                               if (generation == pane->loadGeneration_)
                                   pane->feeder_->addGenre(std::move(genre));
                           });
                       },
                       [&] { return cancel.cancelled(); }});
        QString failure;
        auto reason = library::LibraryError::Reason::Other;
        try {
            reader.read();
        } catch (const library::LibraryError& error) {
            failure = error.text();
            reason = error.reason();
        }
        // The end of reading is posted whether it succeeded, failed or was cancelled, because
        // loadRead() is what lets the load finish and the lock go. Text and reason travel as
        // copies.
        outbox->post(
            [pane, generation, failure, reason] { pane->loadRead(generation, failure, reason); });
        // The search indexes what the tree shows, on a thread of its own.
        if (!cancel.cancelled())
            outbox->post([pane, generation, rows] {
                if (generation == pane->loadGeneration_)
                    pane->search_->indexRows(generation, rows);
            });
    });
}

// Runs once the library has answered with its number of movies, the first moment at which the old
// tree may go. Search results are left first, without restoring the old expansion and scroll
// position, since those belong to the nodes about to be replaced. Until the load ends, treeShows()
// is false for every generation.
void LibraryPane::loadAnswered(int generation, int total) {
    shownGeneration_ = 0;
    showWholeTree(false);
    search_->loadStarted(generation);
    feeder_->begin();
    feeder_->setTotal(total);
}

void LibraryPane::loadRead(int generation, const QString& failure,
                           library::LibraryError::Reason reason) {
    if (generation != loadGeneration_)
        return;
    // The failure is only stored here; loadEnded() reports it after the feeder has added the
    // genres that were read before the failure.
    loadFailure_ = failure;
    loadFailureReason_ = reason;
    // The nodes already read still go into the tree; the load ends after them. A load that got
    // no answer has no nodes to add.
    if (feeder_->running())
        feeder_->finish();
    else
        loadEnded();
}

// The common end of a load: reached directly when the feeder is not running, otherwise by the
// feeder's finished signal. It restores the status bar and the cursor, frees the lock and then
// reports. A server that is away gives a notice in the status bar and no box; another failure
// gives a box, unless the one about the user's folders has already been asked for.
void LibraryPane::loadEnded() {
    statusPanels_.setText(0, QStringLiteral("准备"));
    statusPanels_.setWidth(2, 0);
    // The second panel takes its width from the window again, as the load had narrowed it to make
    // room for the progress bar.
    statusPanels_.setWidth(1,
                           WindowLayout::statusPanel1Width(window_->width(), statusPanels_.width(0),
                                                           statusPanels_.width(3)));
    ProgressBar1->hide();
    TreeView_list->unsetCursor();
    dm_.lock.endLoad();
    shownGeneration_ = loadGeneration_;
    search_->loadEnded(loadGeneration_);
    qCInfo(lcLibrary) << "tree load ended:" << MoviePaths.size() << "movies"
                      << (loadFailure_.isEmpty() ? "" : "after a failure");
    const bool away =
        !loadFailure_.isEmpty() && loadFailureReason_ == library::LibraryError::Reason::ServerAway;
    showServerAway(away);
    if (loadFailure_.isEmpty() || away)
        return;
    // The box about the user's folders already says why the library cannot be read.
    if (!userFolderProblem_.isEmpty())
        return;
    showLibraryError(loadFailure_);
}

void LibraryPane::showLibraryError(const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Reelvista"), text,
                                QMessageBox::Ok, window_);
    box->setObjectName(QStringLiteral("LibraryErrorBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void LibraryPane::showServerAway(bool away) {
    serverAway_ = away;
    if (!away) {
        statusPanels_.setNotice(QString(), QString());
        return;
    }
    qCWarning(lcLibrary).noquote() << "library server away:" << loadFailure_;
    statusPanels_.setNotice(kServerAwayNotice, loadFailure_);
}

bool LibraryPane::eventFilter(QObject* watched, QEvent* event) {
    // The event is only noticed and then passed on, so focus and clicks work as usual.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress)
        libraryAskedFor();
    return QObject::eventFilter(watched, event);
}

// The tree, its menu or the search box is used: a server that was away is tried again.
void LibraryPane::libraryAskedFor() {
    if (!serverAway_ || dm_.lock.busy())
        return;
    qCInfo(lcLibrary) << "the library is asked for again: trying the server once more";
    // Cleared before the reload is asked for, so a click that brings both a press and a focus
    // event asks once. If the server is still away, loadEnded() sets it again and the next use
    // makes another try.
    serverAway_ = false;
    reloadLater();
}

// Ends the work in progress before the program closes, waiting for the worker no longer than the
// limit. The builder and the worker are told to stop first, so that the wait can be short.
void LibraryPane::shutDown() {
    if (builder::TForm_Auto* builder = builder::openedBuilderWindow())
        builder->cancelBuild();
    dm_.worker.cancel();
    if (!dm_.worker.waitUntilIdle(kShutDownWait))
        qCWarning(lcLibrary) << "the library's worker did not stop in time";
    // From here on, answers that were posted but have not run yet find another generation and
    // leave the tree alone.
    ++loadGeneration_;
    shownGeneration_ = 0;
    // A feeder in the middle of its nodes will not reach its finished signal after this, so the
    // load is ended by hand.
    if (feeder_->running()) {
        feeder_->abandon();
        loadEnded();
    }
    dm_.lock.release();
}

QLineEdit* LibraryPane::searchBox() const {
    return search_->box();
}

void LibraryPane::showModel(QAbstractItemModel* model, QItemSelectionModel* selection) {
    TreeView_list->setModel(model);
    // The view made a selection model of its own for the model; the kept one replaces it.
    QItemSelectionModel* made = TreeView_list->selectionModel();
    TreeView_list->setSelectionModel(selection);
    if (made != selection)
        delete made;
}

void LibraryPane::showSearchResults(QStandardItemModel* results) {
    // The state of the tree is saved only on the step from tree to results. Later results of the
    // same search arrive with the flag set and do not overwrite it.
    if (!showingResults_) {
        expandedBeforeSearch_.clear();
        for (int g = 0; g < libraryTree->rowCount(); ++g) {
            const QModelIndex genre = libraryTree->index(g, 0);
            // Expansion is saved for two levels, genres and their artists. Artists inside a closed
            // genre are passed over, so their own state is not kept. The view forgets expansion
            // when its model changes, hence the list.
            if (!TreeView_list->isExpanded(genre))
                continue;
            expandedBeforeSearch_ << genre;
            for (int a = 0; a < libraryTree->rowCount(genre); ++a) {
                const QModelIndex artist = libraryTree->index(a, 0, genre);
                if (TreeView_list->isExpanded(artist))
                    expandedBeforeSearch_ << artist;
            }
        }
        topBeforeSearch_ = TreeView_list->indexAt(QPoint(1, 1));
        selectedBeforeSearch_ = SelectedMovie;
        showingResults_ = true;
    }
    // A selection model belongs to one item model, so it is made anew when the results come in
    // another model and reused otherwise. Its signal feeds the same slot as the tree's, so a
    // chosen result sets SelectedMovie too.
    if (!resultSelection_ || resultSelection_->model() != results) {
        delete resultSelection_;
        resultSelection_ = new QItemSelectionModel(results, this);
        connect(resultSelection_, &QItemSelectionModel::currentChanged, this,
                &LibraryPane::TreeView_listChange);
    }
    showModel(results, resultSelection_);
}

// Does nothing when the tree is already showing, so a load can call it without knowing whether a
// search is open.
void LibraryPane::showWholeTree(bool asItWas) {
    if (!showingResults_)
        return;
    showingResults_ = false;
    showModel(libraryTree, treeSelection_);
    const QModelIndex current = treeSelection_->currentIndex();
    // Exchanging the selection models does not report a change of the current item, so
    // SelectedMovie would still name a search result. It is read from the tree's current item, or
    // falls back to the value saved before the search.
    SelectedMovie = asItWas && current.isValid() ? current.data(kMovieIndexRole).toInt()
                                                 : selectedBeforeSearch_;
    if (asItWas) {
        // The saved indexes are persistent ones: they follow rows that move and turn invalid when
        // a row is removed, so those are skipped.
        for (const QPersistentModelIndex& index : std::as_const(expandedBeforeSearch_))
            if (index.isValid())
                TreeView_list->setExpanded(index, true);
        if (topBeforeSearch_.isValid())
            TreeView_list->scrollTo(topBeforeSearch_, QAbstractItemView::PositionAtTop);
    }
    expandedBeforeSearch_.clear();
    topBeforeSearch_ = QPersistentModelIndex();
}

void LibraryPane::TreeView_listChange(const QModelIndex& current) {
    // Without a current item the value is -1, which the range checks of the methods that add
    // movies refuse.
    SelectedMovie = current.isValid() ? current.data(kMovieIndexRole).toInt() : -1;
}

void LibraryPane::TreeView_listActivated(const QModelIndex& index) {
    // Genres and artists open and close on a double click, as any tree; movies play.
    if (index.data(kMovieIndexRole).toInt() >= 0 || !index.isValid())
        TreeView_listDblClick();
}

bool LibraryPane::addSelectedMovie() {
    // The index may be older than the lists, which close() empties, so both ends are checked. A
    // path made only of blanks and control characters is refused as well.
    if (SelectedMovie < 0 || SelectedMovie >= MoviePaths.size())
        return false;
    const QString path = pathMap_.apply(MoviePaths.at(SelectedMovie));
    if (library::trimBlanksAndControls(path).isEmpty())
        return false;
    ADDtoList(path, true);
    // The new entry is the last one, just before the next free row. Its title is set after the row
    // exists, and GQList_TB2() then refreshes the grid, which ADDtoList() had refreshed without
    // the title.
    list_.setTitle(list_.nextListRow() - 1, MovieTitles.value(SelectedMovie));
    GQList_TB2();
    return true;
}

void LibraryPane::Menu_AddListClick() {
    addSelectedMovie();
}

bool LibraryPane::treeShows(int generation) const {
    // Generation 0 stands for no finished load, so it is refused even while shownGeneration_ is 0
    // as well.
    return generation != 0 && generation == shownGeneration_ && !feeder_->running();
}

// Adds a movie given by its index instead of the tree's selection and returns the id of its row,
// or 0 when nothing was added. Unlike a row number, the id is looked up after the list has been
// changed and refreshed.
quint64 LibraryPane::addMovie(int movie, bool playNext) {
    if (movie < 0 || movie >= MoviePaths.size())
        return 0;
    const QString path = pathMap_.apply(MoviePaths.at(movie));
    if (library::trimBlanksAndControls(path).isEmpty())
        return 0;
    if (playNext) {
        if (!library::playNextPath(list_, path, MovieTitles.value(movie), playPosition()))
            return 0;
        refreshPlayList();
        // refreshPlayList() puts the list's selected row back as it was, so this is still the row
        // that playNextPath() left selected.
        return list_.rowId(list_.selectedRow());
    }
    ADDtoList(path, true);
    const int row = list_.nextListRow() - 1;
    list_.setTitle(row, MovieTitles.value(movie));
    GQList_TB2();
    return list_.rowId(row);
}

bool LibraryPane::removeRow(int row) {
    const int selected = epGrid_List->selectedGridRow();
    list_.setSelectedRow(row);
    const bool removed = list_.removeSelected();
    // The list removes its selected row, so the selection is borrowed for the call. With row 5
    // selected, removing row 3 gives 4, the same entry; removing row 7 leaves 5. A refused removal
    // restores the old number.
    list_.setSelectedRow(removed && selected > row ? selected - 1 : selected);
    if (removed)
        refreshPlayList();
    return removed;
}

bool LibraryPane::moveRowUp(int row) {
    const int selected = epGrid_List->selectedGridRow();
    list_.setSelectedRow(row);
    const bool moved = list_.moveSelectedUp();
    // The selection follows its entry, not its number. Moving row 4 up makes a selected 4 into 3
    // and a selected 3 into 4, since the two entries change places; other selections stay.
    if (moved && selected == row)
        list_.setSelectedRow(row - 1);
    else if (moved && selected == row - 1)
        list_.setSelectedRow(row);
    else
        list_.setSelectedRow(selected);
    if (moved)
        refreshPlayList();
    return moved;
}

void LibraryPane::TreeView_listDblClick() {
    if (!addSelectedMovie())
        return;
    const int row = list_.nextListRow() - 1;
    // The added row is the last one. At least 2 here means that its number is 1 or more, the first
    // row that can hold an item.
    if (list_.nextListRow() >= 2)
        player_.StartPlayRow(row, Player::StartPrelude::Wait);
}

// The player's place for "play next": while an item plays the next row is PlayRow; while a
// switch is under way PlayRow is the row being started, and the next one follows it.
library::PlayPosition LibraryPane::playPosition() const {
    const Player::State state = player_.state();
    const bool playing = !player_.Stopped() && state != Player::State::Idle;
    // With PlayRow() at 4, the next row is 4 while an item plays and 5 during a switch. The sum is
    // also made when the player is idle, but the first field is false then.
    const int next = state == Player::State::Playing ? player_.PlayRow() : player_.PlayRow() + 1;
    return {playing, next};
}

void LibraryPane::Menu_PlayNextClick() {
    if (SelectedMovie < 0 || SelectedMovie >= MoviePaths.size())
        return;
    if (library::playNextPath(list_, pathMap_.apply(MoviePaths.at(SelectedMovie)),
                              MovieTitles.value(SelectedMovie), playPosition()))
        refreshPlayList();
}

void LibraryPane::Menu_MoviedatabaseClick() {
    // The builder and a load must not work on the library together, so the command is ignored
    // while either is busy or a builder window is already open.
    if (builder::openedBuilderWindow() || dm_.lock.busy())
        return;
    // The builder fills the library that the settings name now, which the reload after it reads;
    // a server that they name wrongly is not replaced by the local file.
    const library::LibrarySettings settings =
        library::loadLibrarySettings(settingsFolder_, libraryFolder_);
    if (!settings.serverProblem.isEmpty()) {
        showLibraryError(settings.serverProblem);
        return;
    }
    dm_.setLibraryLocation(settings.location);
    // The callback given to the builder window only starts the timer, so the reload runs later
    // from the event loop and not inside the builder's call.
    builder::openBuilderWindow(window_, dm_, [this] { Timerupdatelist.start(); });
}

void LibraryPane::close() {
    dm_.A22D1O1Cao1n1.close();
    // Both lists are emptied together, as one index serves both. An index kept in SelectedMovie is
    // then out of range, and the methods that add movies refuse it.
    MoviePaths.clear();
    MovieTitles.clear();
}

// ---- the play list

void LibraryPane::buildPlayList() {
    playListModel_ = new PlayListModel(list_, epGrid_List);
    epGrid_List->setModel(playListModel_);
    epGrid_List->setFixedHeight(WindowLayout::kPlayListHeight);
    epGrid_List->hide();
    connect(epGrid_List, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu_eplist->popup(epGrid_List->viewport()->mapToGlobal(at));
    });
    connect(epGrid_List, &QAbstractItemView::doubleClicked, this,
            &LibraryPane::epGrid_ListDblClick);
    // The row whose item plays carries the mark; the user's selection stays where it is.
    connect(&player_, &Player::phase, this, [this](const PlayerPhase& phase) {
        using Kind = PlayerPhase::Kind;
        if (phase.kind == Kind::ItemStarted || phase.kind == Kind::ItemBroken ||
            phase.kind == Kind::ItemMissing)
            epGrid_List->markPlayingRow(phase.row);
        else if (phase.kind == Kind::ListEnded)
            epGrid_List->markPlayingRow(0);
    });
}

void LibraryPane::setPlayListHeaders() {
    list_.setHeaders(QStringLiteral("序号"), QStringLiteral("名称"), QStringLiteral("路径"));
    playListModel_->refresh();
    epGrid_List->setColumnWidth(0, 30);
    epGrid_List->setColumnWidth(1, 120);
    epGrid_List->setColumnWidth(2, 400);
}

void LibraryPane::refreshPlayList() {
    // The selected row is read before the refresh and written back at the end, so the list keeps
    // it whatever the view reports in between. Changes of the list come through here, which is how
    // listeners of playListChanged() learn of them.
    const int selected = list_.selectedRow();
    playListModel_->refresh();
    epGrid_List->selectGridRow(selected);
    list_.setSelectedRow(selected);
    emit playListChanged();
}

void LibraryPane::ADDtoList(const QString& text, bool onePath) {
    if (list_.ADDtoList(text, onePath))
        refreshPlayList();
}

void LibraryPane::GQList_TB2() {
    list_.GQList_TB2();
    refreshPlayList();
}

void LibraryPane::GQList_TB1() {
    list_.GQList_TB1();
    refreshPlayList();
}

void LibraryPane::Menu_ClearClick() {
    list_.clear();
    refreshPlayList();
}

void LibraryPane::Menu_RemoveClick() {
    // The list acts on its own selected row, which need not match the grid's, so the row is copied
    // from the grid first. The handlers for moving, playing and playing next begin the same way.
    list_.setSelectedRow(epGrid_List->selectedGridRow());
    if (list_.removeSelected())
        refreshPlayList();
}

void LibraryPane::MenuUPClick() {
    list_.setSelectedRow(epGrid_List->selectedGridRow());
    if (list_.moveSelectedUp())
        refreshPlayList();
}

void LibraryPane::MenuDownClick() {
    list_.setSelectedRow(epGrid_List->selectedGridRow());
    if (list_.moveSelectedDown())
        refreshPlayList();
}

void LibraryPane::epGrid_ListDblClick() {
    list_.setSelectedRow(epGrid_List->selectedGridRow());
    // A result of 0 means that the selected row cannot be played, and the double click is then
    // ignored.
    if (const int row = list_.playableSelectedRow())
        player_.StartPlayRow(row, Player::StartPrelude::Wait);
}

void LibraryPane::Menu_PlayNextlistClick() {
    list_.setSelectedRow(epGrid_List->selectedGridRow());
    if (library::playNextListRow(list_, list_.selectedRow(), playPosition()))
        refreshPlayList();
}

void LibraryPane::Menu_listClick() {
    // While the video fills the screen the list keeps its state. Otherwise the keyboard focus goes
    // with the change: to the list when it appears, back to the tree when it hides.
    if (videoFullScreen_())
        return;
    if (epGrid_List->isVisible()) {
        epGrid_List->hide();
        TreeView_list->setFocus();
    } else {
        epGrid_List->show();
        epGrid_List->setFocus();
    }
}

}  // namespace reelvista::app

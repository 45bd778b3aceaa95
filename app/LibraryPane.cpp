#include "app/LibraryPane.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/Commands.h"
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
#include "library/LibraryTreeReader.h"
#include "library/LibraryWorker.h"
#include "library/PlayList.h"
#include "library/TDM.h"
#include "platform/LogCategories.h"
#include "resources/Icons.h"

namespace reelvista::app {

using namespace std::chrono_literals;

namespace {

constexpr int kLibraryLoadDelayMs = 10;
// How long a close that cannot be refused waits for the worker.
constexpr auto kShutDownWait = 1500ms;
constexpr int kLoadingPathPanelWidth = 30;
constexpr int kProgressPanelWidth = 474;

}  // namespace

LibraryPane::LibraryPane(Context context, Commands& commands)
    : QObject(context.window),
      window_(context.window),
      statusPanels_(context.statusPanels),
      dm_(context.dm),
      list_(context.playList),
      player_(context.player),
      videoFullScreen_(std::move(context.videoFullScreen)),
      outbox_(std::make_shared<library::Outbox>(this)) {
    setObjectName(QStringLiteral("LibraryPane"));
    auto* layout = new QVBoxLayout(context.listPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    TreeView_list = named(new QTreeView(context.listPanel), "TreeView_list");
    TreeView_list->setHeaderHidden(true);
    epGrid_List = named(new PlayListView(context.listPanel), "epGrid_List");
    layout->addWidget(TreeView_list, 1);
    layout->addWidget(epGrid_List);

    Timerupdatelist.setObjectName(QStringLiteral("Timerupdatelist"));
    Timerupdatelist.setInterval(kLibraryLoadDelayMs);
    connect(&Timerupdatelist, &QTimer::timeout, this, [this] {
        Timerupdatelist.stop();
        UpdateMovielist();
    });

    registerCommands(commands);
    buildTree();
    buildPlayList();
}

LibraryPane::~LibraryPane() {
    outbox_->close();
}

void LibraryPane::setUserFolderProblem(const QString& problem) {
    userFolderProblem_ = problem;
    qCWarning(lcLibrary).noquote() << problem;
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
    commands.add(QStringLiteral("Menu_MoviedatabaseClick"), [this] { Menu_MoviedatabaseClick(); });
    commands.add(QStringLiteral("TreeView_listDblClick"), [this] { TreeView_listDblClick(); });
    commands.add(QStringLiteral("Menu_AddListClick"), [this] { Menu_AddListClick(); });
    commands.add(QStringLiteral("Menu_listClick"), [this] { Menu_listClick(); });
    commands.add(QStringLiteral("Menu_RemoveClick"), [this] { Menu_RemoveClick(); });
    commands.add(QStringLiteral("Menu_ClearClick"), [this] { Menu_ClearClick(); });
    commands.add(QStringLiteral("MenuUPClick"), [this] { MenuUPClick(); });
    commands.add(QStringLiteral("MenuDownClick"), [this] { MenuDownClick(); });
    commands.add(QStringLiteral("epGrid_ListDblClick"), [this] { epGrid_ListDblClick(); });
    // Built here, the items stay with their commands.
    auto* menu = named(new QMenu(window_), "PopupMenu_List");
    PopupMenu_List = menu;
    addMenuItem(menu, "Menu_PlayNow", QStringLiteral("立即播放"),
                commands.find(QStringLiteral("TreeView_listDblClick")));
    menu->addSeparator();
    addMenuItem(menu, "Menu_AddList", QStringLiteral("增加到列表"),
                commands.find(QStringLiteral("Menu_AddListClick")));
    menu->addSeparator();
    addMenuItem(menu, "Menu_MovieDB", QStringLiteral("建立电影数据库  "),
                commands.find(QStringLiteral("Menu_MoviedatabaseClick")));

    PopupMenu_eplist = named(new QMenu(window_), "PopupMenu_eplist");
    addMenuItem(PopupMenu_eplist, "Menu_Remove", QStringLiteral("移除"),
                commands.find(QStringLiteral("Menu_RemoveClick")));
    PopupMenu_eplist->addSeparator();
    addMenuItem(PopupMenu_eplist, "Menu_Clear", QStringLiteral("全部清除"),
                commands.find(QStringLiteral("Menu_ClearClick")));
    PopupMenu_eplist->addSeparator();
    addMenuItem(PopupMenu_eplist, "MenuUP", QStringLiteral("向上"),
                commands.find(QStringLiteral("MenuUPClick")));
    addMenuItem(PopupMenu_eplist, "MenuDown", QStringLiteral("下移"),
                commands.find(QStringLiteral("MenuDownClick")));
    PopupMenu_eplist->addSeparator();
    addMenuItem(PopupMenu_eplist, "Menu_Playnowlist", QStringLiteral("立即播放"),
                commands.find(QStringLiteral("epGrid_ListDblClick")));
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
    connect(TreeView_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &LibraryPane::TreeView_listChange);
    // A double click, or Enter on the keyboard.
    connect(TreeView_list, &QAbstractItemView::activated, this,
            &LibraryPane::TreeView_listActivated);
    connect(TreeView_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu_List->popup(TreeView_list->viewport()->mapToGlobal(at));
    });

    ProgressBar1 = named(new QProgressBar(statusPanels_.progressPanel()), "ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    auto* layout = new QHBoxLayout(statusPanels_.progressPanel());
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(ProgressBar1);
    ProgressBar1->hide();

    feeder_ = new LibraryTreeFeeder(
        *libraryTree, MoviePaths, MovieTitles,
        {resources::genreFolderIcon(), resources::artistFolderIcon(), resources::movieIcon()},
        this);
    connect(feeder_, &LibraryTreeFeeder::progress, ProgressBar1, &QProgressBar::setValue);
    connect(feeder_, &LibraryTreeFeeder::finished, this, &LibraryPane::loadEnded);
}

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

    dm_.setConnectionText(libraryFolder_);
    loadFailure_.clear();
    feeder_->begin();
    const int generation = ++loadGeneration_;
    qCInfo(lcLibrary) << "tree load started";
    dm_.worker.start([outbox = outbox_, pane = this, generation,
                      file = dm_.databaseFile()](const library::CancelToken& cancel) {
        library::LibraryTreeReader reader(
            file, {[&](int total) {
                       outbox->post([pane, generation, total] {
                           if (generation == pane->loadGeneration_)
                               pane->feeder_->setTotal(total);
                       });
                   },
                   [&](library::TreeGenre genre) {
                       outbox->post([pane, generation, genre = std::move(genre)]() mutable {
                           if (generation == pane->loadGeneration_)
                               pane->feeder_->addGenre(std::move(genre));
                       });
                   },
                   [&] { return cancel.cancelled(); }});
        QString failure;
        try {
            reader.read();
        } catch (const library::LibraryError& error) {
            failure = error.text();
        }
        outbox->post([pane, generation, failure] { pane->loadRead(generation, failure); });
    });
}

void LibraryPane::loadRead(int generation, const QString& failure) {
    if (generation != loadGeneration_)
        return;
    loadFailure_ = failure;
    // The nodes already read still go into the tree; the load ends after them.
    feeder_->finish();
}

void LibraryPane::loadEnded() {
    statusPanels_.setText(0, QStringLiteral("准备"));
    statusPanels_.setWidth(2, 0);
    statusPanels_.setWidth(1,
                           WindowLayout::statusPanel1Width(window_->width(), statusPanels_.width(0),
                                                           statusPanels_.width(3)));
    ProgressBar1->hide();
    TreeView_list->unsetCursor();
    dm_.lock.endLoad();
    qCInfo(lcLibrary) << "tree load ended:" << MoviePaths.size() << "movies"
                      << (loadFailure_.isEmpty() ? "" : "after a failure");
    if (loadFailure_.isEmpty())
        return;
    // The box about the user's folders already says why the library cannot be read.
    if (!userFolderProblem_.isEmpty())
        return;
    auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Reelvista"), loadFailure_,
                                QMessageBox::Ok, window_);
    box->setObjectName(QStringLiteral("LibraryErrorBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void LibraryPane::shutDown() {
    if (builder::TForm_Auto* builder = builder::openedBuilderWindow())
        builder->cancelBuild();
    dm_.worker.cancel();
    if (!dm_.worker.waitUntilIdle(kShutDownWait))
        qCWarning(lcLibrary) << "the library's worker did not stop in time";
    ++loadGeneration_;
    if (feeder_->running()) {
        feeder_->abandon();
        loadEnded();
    }
    dm_.lock.release();
}

void LibraryPane::TreeView_listChange(const QModelIndex& current) {
    SelectedMovie = current.isValid() ? current.data(kMovieIndexRole).toInt() : -1;
}

void LibraryPane::TreeView_listActivated(const QModelIndex& index) {
    // Genres and artists open and close on a double click, as any tree; movies play.
    if (index.data(kMovieIndexRole).toInt() >= 0 || !index.isValid())
        TreeView_listDblClick();
}

bool LibraryPane::addSelectedMovie() {
    if (SelectedMovie < 0 || SelectedMovie >= MoviePaths.size())
        return false;
    const QString path = MoviePaths.at(SelectedMovie);
    if (library::trimBlanksAndControls(path).isEmpty())
        return false;
    ADDtoList(path, true);
    list_.setTitle(list_.nextListRow() - 1, MovieTitles.value(SelectedMovie));
    GQList_TB2();
    return true;
}

void LibraryPane::Menu_AddListClick() {
    addSelectedMovie();
}

void LibraryPane::TreeView_listDblClick() {
    if (!addSelectedMovie())
        return;
    const int row = list_.nextListRow() - 1;
    if (list_.nextListRow() >= 2)
        player_.StartPlayRow(row, Player::StartPrelude::Wait);
}

void LibraryPane::Menu_MoviedatabaseClick() {
    builder::openBuilderWindow(window_, dm_, [this] { Timerupdatelist.start(); });
}

void LibraryPane::close() {
    dm_.A22D1O1Cao1n1.close();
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
}

void LibraryPane::setPlayListHeaders() {
    list_.setHeaders(QStringLiteral("序号"), QStringLiteral("名称"), QStringLiteral("路径"));
    playListModel_->refresh();
    epGrid_List->setColumnWidth(0, 30);
    epGrid_List->setColumnWidth(1, 120);
    epGrid_List->setColumnWidth(2, 400);
}

void LibraryPane::refreshPlayList() {
    const int selected = list_.selectedRow();
    playListModel_->refresh();
    epGrid_List->selectGridRow(selected);
    list_.setSelectedRow(selected);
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
    if (const int row = list_.playableSelectedRow())
        player_.StartPlayRow(row, Player::StartPrelude::Wait);
}

void LibraryPane::Menu_listClick() {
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

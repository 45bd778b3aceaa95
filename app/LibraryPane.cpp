#include "app/LibraryPane.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/Commands.h"
#include "app/PlayListModel.h"
#include "app/PlayListView.h"
#include "app/Player.h"
#include "app/StatusPanels.h"
#include "app/WindowLayout.h"
#include "builder/BuilderLauncher.h"
#include "library/LibraryError.h"
#include "library/LibraryTreeLoader.h"
#include "library/PlayList.h"
#include "library/TDM.h"
#include "resources/Icons.h"

namespace reelvista::app {

using library::kMovieIndexRole;

namespace {

constexpr int kLibraryLoadDelayMs = 10;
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
      videoFullScreen_(std::move(context.videoFullScreen)) {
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
    connect(TreeView_list, &QAbstractItemView::doubleClicked, this,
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
}

void LibraryPane::UpdateMovielist() {
    // The load handles events once per genre; a load asked for meanwhile (the load timer,
    // a closed builder) would close the connection under this one.
    if (libraryBusy_)
        return;
    Timerupdatelist.stop();
    TreeView_list->setCursor(Qt::WaitCursor);
    libraryBusy_ = true;
    statusPanels_.setText(0, QStringLiteral("载入..."));
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    statusPanels_.setWidth(1, kLoadingPathPanelWidth);
    statusPanels_.setWidth(2, kProgressPanelWidth);

    QString failure;
    int percent = 0;
    try {
        dm_.setConnectionText(libraryFolder_);
        dm_.A22D1O1Cao1n1.open();
        // Events are processed once per genre so the window keeps painting during a long
        // load; the busy flag keeps it from closing meanwhile.
        library::LibraryTreeLoader loader(
            dm_, *libraryTree, MoviePaths, MovieTitles,
            {resources::genreFolderIcon(), resources::artistFolderIcon(), resources::movieIcon()},
            // The bar repaints at once when its value changes, so it takes the latest value
            // only when the window handles events anyway, once per genre.
            {[this, &percent] {
                 ProgressBar1->setValue(percent);
                 QCoreApplication::processEvents();
             },
             [&percent](int value) { percent = value; }});
        TreeView_list->setUpdatesEnabled(false);
        loader.load();
        TreeView_list->setUpdatesEnabled(true);
        statusPanels_.setText(0, QStringLiteral("准备"));
        TreeView_list->update();
    } catch (const library::LibraryError& error) {
        failure = error.text();
    }

    TreeView_list->setUpdatesEnabled(true);
    statusPanels_.setWidth(2, 0);
    statusPanels_.setWidth(1,
                           WindowLayout::statusPanel1Width(window_->width(), statusPanels_.width(0),
                                                           statusPanels_.width(3)));
    ProgressBar1->hide();
    dm_.A22D1O1Cao1n1.close();
    TreeView_list->unsetCursor();
    libraryBusy_ = false;
    if (!failure.isEmpty())
        QMessageBox::critical(window_, QStringLiteral("Reelvista"), failure);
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
    builder::openBuilderWindow(window_, dm_, libraryBusy_, [this] { Timerupdatelist.start(); });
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

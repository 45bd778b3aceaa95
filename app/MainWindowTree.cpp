// The library tree of the main window: loading it, and adding and playing its movies.
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QStandardItemModel>
#include <QTreeView>

#include "app/Player.h"
#include "app/StatusPanels.h"
#include "app/TForm_Main.h"
#include "app/WindowLayout.h"
#include "builder/BuilderLauncher.h"
#include "library/LibraryError.h"
#include "library/LibraryTreeLoader.h"
#include "library/TDM.h"
#include "resources/Icons.h"

using reelvista::app::Player;
using reelvista::app::WindowLayout;
using reelvista::library::kMovieIndexRole;

namespace {

// Widths used only during a load: panel 1 shrinks to make room for panel 2, which holds the
// progress bar.
constexpr int kLoadingPathPanelWidth = 30;
constexpr int kProgressPanelWidth = 474;

QAction* addTreeItem(QMenu* menu, const char* name, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

}  // namespace

void TForm_Main::buildTree() {
    libraryTree = new QStandardItemModel(this);
    // setModel gives the view a new selection model, so it has to come before the connection to
    // selectionModel below.
    TreeView_list->setModel(libraryTree);
    TreeView_list->setIndentation(19);
    // Lets the view take one row's height for all of them instead of measuring each, which matters
    // with a very large tree.
    TreeView_list->setUniformRowHeights(true);
    TreeView_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A double click plays the movie, so it must not open or close a branch as well.
    TreeView_list->setExpandsOnDoubleClick(false);
    TreeView_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TreeView_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TForm_Main::TreeView_listChange);
    connect(TreeView_list, &QAbstractItemView::doubleClicked, this,
            &TForm_Main::TreeView_listDblClick);

    PopupMenu_List = new QMenu(this);
    PopupMenu_List->setObjectName(QStringLiteral("PopupMenu_List"));
    connect(addTreeItem(PopupMenu_List, "Menu_PlayNow", QStringLiteral("立即播放")),
            &QAction::triggered, this, &TForm_Main::TreeView_listDblClick);
    PopupMenu_List->addSeparator();
    connect(addTreeItem(PopupMenu_List, "Menu_AddList", QStringLiteral("增加到列表")),
            &QAction::triggered, this, &TForm_Main::Menu_AddListClick);
    PopupMenu_List->addSeparator();
    connect(addTreeItem(PopupMenu_List, "Menu_MovieDB", QStringLiteral("建立电影数据库  ")),
            &QAction::triggered, this, &TForm_Main::Menu_MoviedatabaseClick);
    connect(TreeView_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // A scroll area reports the menu position in viewport coordinates, so the viewport does
        // the mapping, not the view.
        PopupMenu_List->popup(TreeView_list->viewport()->mapToGlobal(at));
    });

    // The bar sits inside the status panels, so buildStatusBar must have run before this method.
    ProgressBar1 = new QProgressBar(statusPanels->progressPanel());
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    auto* layout = new QHBoxLayout(statusPanels->progressPanel());
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(ProgressBar1);
    ProgressBar1->hide();
}

void TForm_Main::UpdateMovielist() {
    TreeView_list->setCursor(Qt::WaitCursor);
    // The loader lets events through while it works, so the user can still reach the menus. This
    // flag, handed to openBuilderWindow, tells it that a load is under way.
    libraryBusy = true;
    statusPanels->setText(0, QStringLiteral("载入..."));
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    statusPanels->setWidth(1, kLoadingPathPanelWidth);
    statusPanels->setWidth(2, kProgressPanelWidth);

    QString failure;
    try {
        dm_.setConnectionText(libraryFolder);
        dm_.A22D1O1Cao1n1.open();
        // The loader fills the tree model and the two lists MoviePaths and MovieTitles, which a
        // movie's index points into. Its two callbacks keep the window responsive and move the
        // progress bar.
        reelvista::library::LibraryTreeLoader loader(
            dm_, *libraryTree, MoviePaths, MovieTitles,
            {reelvista::resources::genreFolderIcon(), reelvista::resources::artistFolderIcon(),
             reelvista::resources::movieIcon()},
            {[] { QCoreApplication::processEvents(); },
             [this](int percent) { ProgressBar1->setValue(percent); }});
        // Events are handled during the load, so without this the view would repaint again and
        // again over a half-filled tree.
        TreeView_list->setUpdatesEnabled(false);
        loader.load();
        TreeView_list->setUpdatesEnabled(true);
        statusPanels->setText(0, QStringLiteral("准备"));
        TreeView_list->update();
    } catch (const reelvista::library::LibraryError& error) {
        // Only the text is kept here. The message box waits until the cursor, the panels and the
        // busy flag are restored, because it blocks until the user closes it.
        failure = error.text();
    }

    // Repeated for the failure path, where the exception skipped the call after load and the tree
    // would otherwise stay frozen.
    TreeView_list->setUpdatesEnabled(true);
    statusPanels->setWidth(2, 0);
    // Panel 1 gets its normal width back, worked out from the window's width and panels 0 and 3.
    statusPanels->setWidth(1, WindowLayout::statusPanel1Width(width(), statusPanels->width(0),
                                                              statusPanels->width(3)));
    ProgressBar1->hide();
    dm_.A22D1O1Cao1n1.close();
    TreeView_list->unsetCursor();
    libraryBusy = false;
    if (!failure.isEmpty())
        QMessageBox::critical(this, QStringLiteral("Reelvista"), failure);
}

void TForm_Main::TreeView_listChange(const QModelIndex& current) {
    // No current row counts as −1, the same value genres and artists carry, so addSelectedMovie
    // needs a single test for "not a movie".
    SelectedMovie = current.isValid() ? current.data(kMovieIndexRole).toInt() : -1;
}

bool TForm_Main::addSelectedMovie() {
    // The upper bound matters too: a reload refills MoviePaths, and an index remembered from
    // before may lie past its new end.
    if (SelectedMovie < 0 || SelectedMovie >= MoviePaths.size())
        return false;
    const QString path = MoviePaths.at(SelectedMovie);
    if (reelvista::library::trimBlanksAndControls(path).isEmpty())
        return false;
    ADDtoList(path, true);
    QCoreApplication::processEvents();
    // The path was appended, so its row is the one before nextListRow: with nextListRow at 6 the
    // title goes to row 5. value() gives an empty title for an index that MovieTitles lacks.
    playList_.setTitle(playList_.nextListRow() - 1, MovieTitles.value(SelectedMovie));
    // ADDtoList refreshed the grid before the title was set; this handler refreshes it once more,
    // so the title shows.
    GQList_TB2();
    return true;
}

void TForm_Main::Menu_AddListClick() {
    addSelectedMovie();
}

// Serves both the double click and the "play now" menu item. A genre or an artist adds nothing, so
// it starts nothing.
void TForm_Main::TreeView_listDblClick() {
    if (!addSelectedMovie())
        return;
    // The row just added is the last one. After the first movie goes into an empty list,
    // nextListRow is 2 and row 1 starts.
    const int row = playList_.nextListRow() - 1;
    if (playList_.nextListRow() >= 2)
        player_->StartPlayRow(row, Player::StartPrelude::Wait);
}

void TForm_Main::Menu_MoviedatabaseClick() {
    // The callback starts the timer Timerupdatelist instead of reloading the tree on the spot.
    reelvista::builder::openBuilderWindow(this, dm_, libraryBusy,
                                          [this] { Timerupdatelist.start(); });
}

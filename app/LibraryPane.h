#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

#include "library/LibraryError.h"
#include "library/PathMap.h"

class QAbstractItemModel;
class QItemSelectionModel;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QModelIndex;
class QProgressBar;
class QStandardItemModel;
class QTreeView;
class QWidget;
class TDM;

namespace reelvista::library {
class Outbox;
class PlayList;
struct PlayPosition;
}  // namespace reelvista::library

namespace reelvista::app {

class Commands;
class LibrarySearch;
class LibraryTreeFeeder;
class Player;
class PlayListModel;
class PlayListView;
class StatusPanels;

// The right-hand pane: the library tree with its menu and loading, and the play list with
// its menu. It owns the movie lists. The tree is read on the library's worker and built here
// piece by piece; the library lock keeps a load and a build apart.
class LibraryPane : public QObject {
    Q_OBJECT
  public:
    struct Context {
        QWidget* window;  // the main window, parent of dialogs and source of its width
        QWidget* listPanel;
        StatusPanels& statusPanels;
        TDM& dm;
        library::PlayList& playList;
        Player& player;
        std::function<bool()> videoFullScreen;
    };
    LibraryPane(Context context, Commands& commands);
    ~LibraryPane() override;

    void setLibraryFolder(const QString& folder) { libraryFolder_ = folder; }
    // Where "Reelvista.ini" is, whose section "Library" may put the library on a server and
    // map its paths to this machine's; read at each load.
    void setSettingsFolder(const QString& folder) { settingsFolder_ = folder; }
    // The map that the paths of the library's rows go through when they enter the play list.
    const library::PathMap& pathMap() const { return pathMap_; }
    // The user's folders cannot be written: the user is told once the window shows, in one box
    // that a load failing for it does not repeat.
    void setUserFolderProblem(const QString& problem);
    // A tree load runs, a build runs, or the tree still has to be loaded after a build: the
    // main window may not close.
    bool libraryBusy() const;
    // Paths and titles of the movie nodes in tree order, and the chosen node's index.
    const QStringList& moviePaths() const { return MoviePaths; }
    const QStringList& movieTitles() const { return MovieTitles; }
    int selectedMovie() const { return SelectedMovie; }
    library::PlayList& playList() { return list_; }
    PlayListView* playListView() const { return epGrid_List; }
    QTreeView* treeView() const { return TreeView_list; }
    QLineEdit* searchBox() const;
    LibrarySearch* search() const { return search_; }
    QMenu* popupMenuList() const { return PopupMenu_List; }

    // Whether the tree shows the whole library of that load, the one its movie indexes belong to.
    bool treeShows(int generation) const;
    // What the tree's "增加到列表" and "下一首播放" do, for a movie of the tree not selected in
    // it: the identity of the new row, or 0 when there is no such movie.
    quint64 addMovie(int movie, bool playNext);
    // What "移除" and "向上" do on a row, the user's selection staying on its row.
    bool removeRow(int row);
    bool moveRowUp(int row);

    // Starts the one-shot tree load.
    void reloadLater() { Timerupdatelist.start(); }
    // Starts loading the tree on the worker; ignored while a load or a build runs.
    void UpdateMovielist();
    void ADDtoList(const QString& text, bool onePath);
    void GQList_TB2();
    void GQList_TB1();
    void setPlayListHeaders();
    // Releases the library connection and the movie lists at close.
    void close();
    // For a close that cannot be refused: stops a running load or build, waits a moment for
    // the worker to let go of the library (what a build committed stays), and frees the lock.
    void shutDown();

  signals:
    // The play list changed, whatever changed it.
    void playListChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildTree();
    void loadAnswered(int generation, int total);
    void loadRead(int generation, const QString& failure, library::LibraryError::Reason reason);
    void loadEnded();
    void showServerAway(bool away);
    void showLibraryError(const QString& text);
    void libraryAskedFor();
    void buildPlayList();
    void registerCommands(Commands& commands);
    void showModel(QAbstractItemModel* model, QItemSelectionModel* selection);
    void showSearchResults(QStandardItemModel* results);
    void showWholeTree(bool asItWas);
    void TreeView_listChange(const QModelIndex& current);
    library::PlayPosition playPosition() const;
    void Menu_PlayNextClick();
    void Menu_PlayNextlistClick();
    void TreeView_listDblClick();
    void TreeView_listActivated(const QModelIndex& index);
    void Menu_AddListClick();
    void Menu_MoviedatabaseClick();
    void Menu_listClick();
    void Menu_RemoveClick();
    void Menu_ClearClick();
    void MenuUPClick();
    void MenuDownClick();
    void epGrid_ListDblClick();
    bool addSelectedMovie();
    void refreshPlayList();

    QWidget* window_;
    StatusPanels& statusPanels_;
    TDM& dm_;
    library::PlayList& list_;
    Player& player_;
    std::function<bool()> videoFullScreen_;
    QString libraryFolder_;
    QString settingsFolder_;
    library::PathMap pathMap_;
    QString userFolderProblem_;
    QStringList MoviePaths;
    QStringList MovieTitles;
    int SelectedMovie = 0;
    // Which load the worker's answers belong to; a load ended early lets the rest of its
    // answers pass unheard.
    int loadGeneration_ = 0;
    // The load whose tree is complete; 0 while a load runs.
    int shownGeneration_ = 0;
    QString loadFailure_;
    library::LibraryError::Reason loadFailureReason_ = library::LibraryError::Reason::Other;
    // The last load found the library's server away: the next use of the library tries again.
    bool serverAway_ = false;
    std::shared_ptr<library::Outbox> outbox_;
    LibraryTreeFeeder* feeder_;

    QTreeView* TreeView_list;
    QStandardItemModel* libraryTree;
    QItemSelectionModel* treeSelection_;
    QItemSelectionModel* resultSelection_ = nullptr;
    LibrarySearch* search_;
    // The tree as the user left it when the search took its place.
    QList<QPersistentModelIndex> expandedBeforeSearch_;
    QPersistentModelIndex topBeforeSearch_;
    int selectedBeforeSearch_ = 0;
    bool showingResults_ = false;
    QMenu* PopupMenu_List;
    QProgressBar* ProgressBar1;
    PlayListView* epGrid_List;
    PlayListModel* playListModel_;
    QMenu* PopupMenu_eplist;
    QTimer Timerupdatelist;
};

}  // namespace reelvista::app

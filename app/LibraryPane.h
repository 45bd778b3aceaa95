#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

class QKeyEvent;
class QMenu;
class QModelIndex;
class QProgressBar;
class QStandardItemModel;
class QTreeView;
class QWidget;
class TDM;

namespace reelvista::library {
class PlayList;
}  // namespace reelvista::library

namespace reelvista::app {

class Commands;
class Player;
class PlayListModel;
class PlayListView;
class StatusPanels;

// The right-hand pane: the library tree with its menu and loading, and the play list with
// its menu. It owns the movie lists and the library-busy flag.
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

    void setLibraryFolder(const QString& folder) { libraryFolder_ = folder; }
    bool libraryBusy() const { return libraryBusy_; }
    // Paths and titles of the movie nodes in tree order, and the chosen node's index.
    const QStringList& moviePaths() const { return MoviePaths; }
    const QStringList& movieTitles() const { return MovieTitles; }
    int selectedMovie() const { return SelectedMovie; }
    library::PlayList& playList() { return list_; }
    PlayListView* playListView() const { return epGrid_List; }
    QMenu* popupMenuList() const { return PopupMenu_List; }

    // Starts the one-shot tree load.
    void reloadLater() { Timerupdatelist.start(); }
    void UpdateMovielist();
    void ADDtoList(const QString& text, bool onePath);
    void GQList_TB2();
    void GQList_TB1();
    void setPlayListHeaders();
    // Releases the library connection and the movie lists at close.
    void close();

  private:
    void buildTree();
    void buildPlayList();
    void registerCommands(Commands& commands);
    void TreeView_listChange(const QModelIndex& current);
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
    QStringList MoviePaths;
    QStringList MovieTitles;
    int SelectedMovie = 0;
    bool libraryBusy_ = false;

    QTreeView* TreeView_list;
    QStandardItemModel* libraryTree;
    QMenu* PopupMenu_List;
    QProgressBar* ProgressBar1;
    PlayListView* epGrid_List;
    PlayListModel* playListModel_;
    QMenu* PopupMenu_eplist;
    QTimer Timerupdatelist;
};

}  // namespace reelvista::app

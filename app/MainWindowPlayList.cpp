// The play-list handlers of the main window.
#include <QKeyEvent>
#include <QTreeView>

#include "app/TForm_Main.h"
#include "library/PlayListModel.h"
#include "library/PlayListView.h"
#include "playback/VideoWindow.h"

// The selected row is read before the model refreshes, then the same number goes to the grid and
// to the list, so both agree afterwards whatever the refresh did to the grid's own selection.
void TForm_Main::refreshPlayList() {
    const int selected = playList_.selectedRow();
    playListModel_->refresh();
    epGrid_List->selectGridRow(selected);
    playList_.setSelectedRow(selected);
}

void TForm_Main::ADDtoList(const QString& text, bool onePath) {
    if (playList_.ADDtoList(text, onePath))
        refreshPlayList();
}

void TForm_Main::GQList_TB2() {
    playList_.GQList_TB2();
    refreshPlayList();
}

void TForm_Main::GQList_TB1() {
    playList_.GQList_TB1();
    refreshPlayList();
}

void TForm_Main::Menu_ClearClick() {
    playList_.clear();
    refreshPlayList();
}

void TForm_Main::Menu_RemoveClick() {
    // removeSelected works on the row the list holds, so the grid's selection is copied into it
    // first. The move handlers and the double click do the same.
    playList_.setSelectedRow(epGrid_List->selectedGridRow());
    if (playList_.removeSelected())
        refreshPlayList();
}

void TForm_Main::MenuUPClick() {
    playList_.setSelectedRow(epGrid_List->selectedGridRow());
    if (playList_.moveSelectedUp())
        refreshPlayList();
}

void TForm_Main::MenuDownClick() {
    playList_.setSelectedRow(epGrid_List->selectedGridRow());
    if (playList_.moveSelectedDown())
        refreshPlayList();
}

void TForm_Main::epGrid_ListDblClick() {
    playList_.setSelectedRow(epGrid_List->selectedGridRow());
    // Row 0 stands for nothing to play, so the test also keeps it away from StartPlayRow.
    if (const int row = playList_.playableSelectedRow())
        StartPlayRow(row);
}

bool TForm_Main::epGrid_ListKey(QKeyEvent* /*event*/) {
    // The key map's "Play list top", "Play list down" and "Delete" entries arrive with the
    // key settings; until then every key goes to the grid.
    return false;
}

void TForm_Main::Menu_listClick() {
    if (VideoBox->isFullScreenVideo())
        return;
    if (epGrid_List->isVisible()) {
        epGrid_List->hide();
        // The focus is handed on explicitly, because a hidden grid can no longer take keys.
        TreeView_list->setFocus();
    } else {
        epGrid_List->show();
        epGrid_List->setFocus();
    }
}

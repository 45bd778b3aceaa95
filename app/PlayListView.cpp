/*
 * Sets up the table and translates between the 1-based grid rows its callers use and the 0-based
 * rows of Qt's indexes. The selection is the view's current index, while the playing mark lives in
 * PlayListModel, so either can move without the other.
 */
#include "app/PlayListView.h"

#include <QMouseEvent>

#include <QHeaderView>

#include "app/PlayListModel.h"

namespace reelvista::app {

PlayListView::PlayListView(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(16);
}

int PlayListView::selectedGridRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? PlayListModel::gridRow(current.row()) : 0;
}

void PlayListView::selectGridRow(int row) {
    // Row 0 or a row past the end leaves the selection as it is.
    if (!model() || row < 1 || row > model()->rowCount())
        return;
    const QModelIndex index = model()->index(PlayListModel::modelRow(row), 0);
    setCurrentIndex(index);
    scrollTo(index);
}

void PlayListView::markPlayingRow(int row) {
    auto* list = qobject_cast<PlayListModel*>(model());
    if (!list)
        return;
    // The mark is set even for row 0, which clears it; only a row in the list is scrolled to.
    list->setPlayingRow(row);
    if (row >= 1 && row <= list->rowCount())
        scrollTo(list->index(PlayListModel::modelRow(row), 0));
}

void PlayListView::mousePressEvent(QMouseEvent* event) {
    // The base class would select the pressed row. The menu request is an event of its own, so it
    // still arrives.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

}  // namespace reelvista::app

/*
 * Presents the visible grid of the play list to Qt's views, reading each cell from the list when a
 * view asks. The grid's row 0 supplies the column headers, so model row 0 is grid row 1. The row
 * that plays is a number kept here beside the data, and edits to the list reach the views through
 * refresh().
 */
#include "app/PlayListModel.h"

#include <QFont>

#include "resources/Icons.h"

namespace reelvista::app {

int PlayListModel::rowCount(const QModelIndex& parent) const {
    // The header row is taken off: a grid of 6 rows gives 5. A valid parent gives 0, since the
    // cells of a table have no children.
    return parent.isValid() ? 0 : list_.visible().rowCount() - 1;
}

int PlayListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : library::StringGrid::kColumns;
}

QVariant PlayListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const bool playing = playingRow_ > 0 && gridRow(index.row()) == playingRow_;
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return list_.visible().cell(index.column(), gridRow(index.row()));
        case Qt::FontRole:
            if (playing) {
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            return {};
        case Qt::DecorationRole:
            if (playing && index.column() == 1)
                return resources::playingMarkIcon();
            return {};
        case Qt::AccessibleDescriptionRole:
            return playing ? QStringLiteral("正在播放") : QVariant();
        default:
            return {};
    }
}

QVariant PlayListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section < 0 || section >= library::StringGrid::kColumns)
        return {};
    return list_.visible().cell(section, 0);
}

void PlayListModel::setPlayingRow(int gridRow) {
    if (gridRow == playingRow_)
        return;
    const int previous = playingRow_;
    playingRow_ = gridRow;
    // Both the row that loses the mark and the one that gains it are redrawn: from 3 to 5, model
    // rows 2 and 4. Row 0 and rows past the end are skipped.
    for (const int row : {previous, gridRow})
        if (row > 0 && modelRow(row) < rowCount())
            emit dataChanged(index(modelRow(row), 0), index(modelRow(row), columnCount() - 1));
}

void PlayListModel::refresh() {
    // A reset makes attached views drop their current row; playingRow_ keeps its number.
    beginResetModel();
    endResetModel();
}

}  // namespace reelvista::app

/*
 * Shows the visible grid as a table model. The grid is read on each call, and its row 0 serves as
 * the header, so 6 grid rows give 5 model rows.
 */
#include "library/PlayListModel.h"

namespace reelvista::library {

int PlayListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : list_.visible().rowCount() - 1;
}

int PlayListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : StringGrid::kColumns;
}

QVariant PlayListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return list_.visible().cell(index.column(), gridRow(index.row()));
}

QVariant PlayListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section < 0 || section >= StringGrid::kColumns)
        return {};
    return list_.visible().cell(section, 0);
}

// Needed after the list changes: the reset makes views read everything again, and they lose their
// selection.
void PlayListModel::refresh() {
    beginResetModel();
    endResetModel();
}

}  // namespace reelvista::library

/*
 * Runs the grid statement into plain rows and shows such rows as a flat, read-only table. Reading
 * needs only a connection and no model, so it can happen on another thread, after which setRows
 * swaps the result in under a model reset. Columns are tied by position: values 0, 1 and 2 of the
 * statement become serial, title and path, and data and headerData must keep that same order.
 */
#include "builder/BuilderGrid.h"

#include "builder/BuilderTexts.h"
#include "library/LibraryConnection.h"
#include "library/LibraryQuery.h"
#include "library/LibraryStatements.h"

namespace reelvista::builder {

namespace {

constexpr int kColumns = 3;

}  // namespace

QList<BuilderGridRow> readBuilderGrid(library::LibraryConnection& connection) {
    library::LibraryQuery dceQbA1(connection);
    dceQbA1.open(library::statements::kBuilderGrid);
    QList<BuilderGridRow> rows;
    while (dceQbA1.next())
        rows.append({dceQbA1.value(0), dceQbA1.value(1).toString(), dceQbA1.value(2).toString()});
    return rows;
}

BuilderGridModel::BuilderGridModel(QObject* parent) : QAbstractTableModel(parent) {
    setObjectName(QStringLiteral("dceQbA1"));
}

void BuilderGridModel::setRows(QList<BuilderGridRow> rows) {
    // The reset makes attached views drop their indexes before the old rows go.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int BuilderGridModel::rowCount(const QModelIndex& parent) const {
    // Cells have no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : int(rows_.size());
}

int BuilderGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant BuilderGridModel::data(const QModelIndex& index, int role) const {
    // An index kept from before a reset can lie past the new end, where at() must not be called.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_.size())
        return {};
    const BuilderGridRow& row = rows_.at(index.row());
    switch (index.column()) {
        case 0:
            return row.serial;
        case 1:
            return row.title;
        case 2:
            return row.path;
        default:
            return {};
    }
}

QVariant BuilderGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row heads are left to the base class, which numbers them from 1.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
        case 0:
            return texts::kSerialColumn;
        case 1:
            return texts::kTitleColumn;
        case 2:
            return texts::kPathColumn;
        default:
            return {};
    }
}

}  // namespace reelvista::builder

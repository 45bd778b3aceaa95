#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVariant>

namespace reelvista::library {
class LibraryConnection;
}

namespace reelvista::builder {

// One row of the builder's grid statement.
struct BuilderGridRow {
    QVariant serial;
    QString title;
    QString path;
};

// Reads the grid statement's rows on an open connection. Throws LibraryError.
QList<BuilderGridRow> readBuilderGrid(library::LibraryConnection& connection);

// The library's rows as the builder's grid lists them, read-only. Its column heads stand also
// while it holds no rows, as when the library cannot be read.
class BuilderGridModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit BuilderGridModel(QObject* parent = nullptr);

    void setRows(QList<BuilderGridRow> rows);
    void clear() { setRows({}); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    QList<BuilderGridRow> rows_;
};

}  // namespace reelvista::builder

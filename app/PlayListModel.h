#pragma once

#include <QAbstractTableModel>

#include "library/PlayList.h"

namespace reelvista::app {

// Shows the visible grid of a play list (rows 1 … row count − 1; row 0 is the header).
class PlayListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit PlayListModel(const library::PlayList& list, QObject* parent = nullptr)
        : QAbstractTableModel(parent), list_(list) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Call after the list changed.
    void refresh();

    // The grid row of the item that plays, shown in bold with a mark; 0 for none. The
    // user's selection stays where the user put it.
    void setPlayingRow(int gridRow);
    int playingRow() const { return playingRow_; }

    // Grid rows (1-based, row 0 the header) against model rows (0-based).
    static int gridRow(int modelRow) { return modelRow + 1; }
    static int modelRow(int gridRow) { return gridRow - 1; }

  private:
    const library::PlayList& list_;
    int playingRow_ = 0;
};

}  // namespace reelvista::app

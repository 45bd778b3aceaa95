#include "library/PlayNext.h"

#include <QtGlobal>

#include "library/PlayList.h"

namespace reelvista::library {

int playNextRow(const PlayList& list, PlayPosition position) {
    if (!position.playing)
        return list.nextListRow();
    return qBound(1, position.nextRow, list.nextListRow());
}

bool playNextPath(PlayList& list, const QString& path, const QString& title,
                  PlayPosition position) {
    return list.insertRow(playNextRow(list, position), path, title);
}

bool playNextListRow(PlayList& list, int row, PlayPosition position) {
    if (row < 1 || row >= list.nextListRow())
        return false;
    const StringGrid& grid = list.visible();
    // Copies: the cells move as the row goes in.
    const QString path = grid.cell(PlayList::PathColumn, row);
    const QString title = grid.cell(PlayList::TitleColumn, row);
    if (trimBlanksAndControls(path).isEmpty())
        return false;
    const int target = playNextRow(list, position);
    if (position.playing && row < target)
        return list.insertRow(target, path, title);
    // A row after the target moves up to it; with nothing playing, down to the last row.
    return list.moveRow(row, qMin(target, list.nextListRow() - 1));
}

}  // namespace reelvista::library

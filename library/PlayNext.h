#pragma once

#include <QString>

namespace reelvista::library {

class PlayList;

// Where the player stands, as "play next" needs it.
struct PlayPosition {
    // Something plays (or is paused, or starts): false once the list has ended or before the
    // first play.
    bool playing = false;
    // The row the player starts after the one it plays.
    int nextRow = 1;
};

// The row "play next" puts a song at: the row the player starts next, so that the song plays
// right after the one playing now; the end of the list when nothing plays.
int playNextRow(const PlayList& list, PlayPosition position);

// Puts a song of the library in to play next. A blank path adds nothing.
bool playNextPath(PlayList& list, const QString& path, const QString& title, PlayPosition position);

// Makes a row of the list play next. A row still to come moves there; a row already played,
// or the one playing, is copied there, so that the rows before the one playing stay where
// they are and the player's place in the list stays right. With nothing playing the row
// moves to the end.
bool playNextListRow(PlayList& list, int row, PlayPosition position);

}  // namespace reelvista::library

#pragma once

#include <QString>

#include <vector>

namespace reelvista::phone {

// A row of the play list as phones see it: its identity and its title, never its path.
struct QueueRow {
    quint64 id = 0;
    QString title;
};

// What the room plays, as the program has it.
struct RoomSnapshot {
    // A row of the list plays (or is paused): the title and the row's identity (0 when the row
    // has left the list since).
    bool playing = false;
    bool paused = false;
    QString nowTitle;
    quint64 nowRow = 0;
    // The rows the player starts next, in order: a row can be moved up only behind another one.
    std::vector<QueueRow> upcoming;
    // The sound item in force ("伴唱", "原唱", "音轨 2" …), the key ("原调", "+2"), the volume.
    QString sound;
    QString key;
    int volumePercent = 0;
};

// What the phones may ask of the program. The program carries each request out the way its
// own window does; false when there is nothing to do (the row is gone, nothing plays).
class RoomControls {
  public:
    virtual ~RoomControls() = default;

    virtual RoomSnapshot snapshot() const = 0;
    // Adds a movie that a search of the library `generation` found, at the end or to play next;
    // the identity of its new row, or 0 when that library is no longer the one shown or has no
    // such movie.
    virtual quint64 addSong(int generation, int movie, bool next) = 0;
    virtual bool removeRow(quint64 id) = 0;
    // Exchanges the row with the one above it.
    virtual bool moveRowUp(quint64 id) = 0;
    virtual bool skip() = 0;
    virtual bool playPause() = 0;
    // The karaoke channel's next step, as the channel key takes it.
    virtual bool switchChannel() = 0;
    virtual bool changeKey(int step) = 0;
    virtual bool changeVolume(int step) = 0;
};

}  // namespace reelvista::phone

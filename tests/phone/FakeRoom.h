/*
 * Implements phone::RoomControls in memory, so that request handling can be tested without
 * playback. Calls on the list change room.upcoming and log a line in actions, while the playback
 * controls only log. A refused call returns 0 or false and logs nothing, so tests can read an
 * empty actions as "nothing took effect". The data is public for tests to fill and inspect.
 */
#pragma once

#include <QStringList>

#include <algorithm>

#include "phone/RoomControls.h"

namespace reelvista::test {

// A room whose list is a vector: what phones did to it, in order, without a player.
class FakeRoom : public phone::RoomControls {
  public:
    // The one generation addSong accepts; a song named with another, such as 6, is refused.
    static constexpr int kGeneration = 7;

    phone::RoomSnapshot room;
    QStringList titles{QStringLiteral("忘情水"), QStringLiteral("月亮代表我的心"),
                       QStringLiteral("<script>alert(1)</script>")};
    QStringList actions;
    // Raised before use, so the first row gets 101 and 0 stays free to mean a refused add.
    quint64 lastId = 100;

    phone::RoomSnapshot snapshot() const override { return room; }
    quint64 addSong(int generation, int movie, bool next) override {
        if (generation != kGeneration || movie < 0 || movie >= titles.size())
            return 0;
        const phone::QueueRow row{++lastId, titles.at(movie)};
        if (next)
            room.upcoming.insert(room.upcoming.begin(), row);
        else
            room.upcoming.push_back(row);
        actions << QStringLiteral("add %1").arg(titles.at(movie));
        return row.id;
    }
    bool removeRow(quint64 id) override {
        const auto found = find(id);
        if (found == room.upcoming.end())
            return false;
        // Logged before the erase, which would leave found invalid.
        actions << QStringLiteral("remove %1").arg(found->title);
        room.upcoming.erase(found);
        return true;
    }
    bool moveRowUp(quint64 id) override {
        // The first row has no neighbour above it, so begin() must be ruled out before found - 1
        // is formed.
        const auto found = find(id);
        if (found == room.upcoming.end() || found == room.upcoming.begin())
            return false;
        std::iter_swap(found, found - 1);
        // After the swap found points at the other row, so the log uses the id that was passed in.
        actions << QStringLiteral("up %1").arg(id);
        return true;
    }
    bool skip() override { return act("skip"); }
    bool playPause() override { return act("pause"); }
    bool switchChannel() override { return act("channel"); }
    // The log keeps the direction of the step and not its size.
    bool changeKey(int step) override { return act(step > 0 ? "key+" : "key-"); }
    bool changeVolume(int step) override { return act(step > 0 ? "volume+" : "volume-"); }

  private:
    bool act(const char* what) {
        actions << QString::fromLatin1(what);
        return true;
    }
    std::vector<phone::QueueRow>::iterator find(quint64 id) {
        return std::find_if(room.upcoming.begin(), room.upcoming.end(),
                            [id](const phone::QueueRow& row) { return row.id == id; });
    }
};

}  // namespace reelvista::test

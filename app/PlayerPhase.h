#pragma once

#include <QMetaType>
#include <QString>

#include "playback/core/MediaKind.h"

namespace reelvista::app {

// What just happened in the player, for whoever shows it: the status bar's words, the title,
// the play list's mark, the menus that follow the item.
struct PlayerPhase {
    enum class Kind {
        ItemStarting,  // the row's file exists and is being started
        ItemStarted,   // the row's item plays
        ItemBroken,    // the row's item could not be played; the next row follows
        ItemMissing,   // the row's file does not exist
        Paused,        // the user paused
        Playing,       // the user let the item play on
        StillPlaying,  // the watchdog saw the item alive
        Stopped,       // the user stopped the item, or a clip of the program's own ended
        ItemEnded,     // the item reached its end; the next row follows
        ListEnded,     // the list ran out
    };

    Kind kind = Kind::ListEnded;
    int row = 0;  // the play-list row the phase is about; 0 for none
    QString path;
    QString title;
    bool dvd = false;  // the item is a DVD
};

// How an item is about to be rendered: what its kind allows, and whether its file carries
// several audio streams to choose from.
struct ItemRendering {
    playback::KindCapabilities capabilities;
    bool multiStream = false;
};

}  // namespace reelvista::app

Q_DECLARE_METATYPE(reelvista::app::PlayerPhase)

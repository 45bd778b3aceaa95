/*
 * Turns the dispatcher's enum values into words, so that tests can compare them with plain text
 * and a failure prints something readable. Both functions map "nothing" to an empty string and a
 * value outside their lists to "?".
 */
#pragma once

#include <QString>

#include "keys/KeyDispatch.h"

namespace reelvista::keys {

// What a key asks for, as a word a test can compare: "PlayPause", "KaraokeChannel 2", ...;
// empty when it asks for nothing.
inline QString commandName(const KeyAction& action) {
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // at a command added later without a name here.
    switch (action.command) {
        case KeyCommand::None:
            return {};
        case KeyCommand::VolumeDown:
            return QStringLiteral("VolumeDown");
        case KeyCommand::VolumeUp:
            return QStringLiteral("VolumeUp");
        case KeyCommand::PlayList:
            return QStringLiteral("PlayList");
        case KeyCommand::Help:
            return QStringLiteral("Help");
        case KeyCommand::FullScreen:
            return QStringLiteral("FullScreen");
        case KeyCommand::Stop:
            return QStringLiteral("Stop");
        case KeyCommand::PlayPause:
            return QStringLiteral("PlayPause");
        case KeyCommand::SlowPlay:
            return QStringLiteral("SlowPlay");
        case KeyCommand::FastPlay:
            return QStringLiteral("FastPlay");
        case KeyCommand::KaraokeChannel:
            // The only name with a number: the chosen sound item is added, so item 2 reads
            // "KaraokeChannel 2" and a test checks command and item in one comparison. Volume and
            // channel letter are not in the text and have to be compared on their own.
            return QStringLiteral("KaraokeChannel %1").arg(action.soundItem);
        case KeyCommand::ExitProgram:
            return QStringLiteral("ExitProgram");
        case KeyCommand::Search:
            return QStringLiteral("Search");
        case KeyCommand::KeyUp:
            return QStringLiteral("KeyUp");
        case KeyCommand::KeyDown:
            return QStringLiteral("KeyDown");
        case KeyCommand::KeyOriginal:
            return QStringLiteral("KeyOriginal");
        case KeyCommand::TempoUp:
            return QStringLiteral("TempoUp");
        case KeyCommand::TempoDown:
            return QStringLiteral("TempoDown");
        case KeyCommand::TempoOriginal:
            return QStringLiteral("TempoOriginal");
    }
    // Reached by a value that matches no case. It differs from the empty string, so an unnamed
    // command cannot pass for no command.
    return QStringLiteral("?");
}

// The same for the play-list grid, whose commands are a separate enum and carry no further data.
inline QString gridName(GridCommand command) {
    switch (command) {
        case GridCommand::None:
            return {};
        case GridCommand::MoveUp:
            return QStringLiteral("MoveUp");
        case GridCommand::MoveDown:
            return QStringLiteral("MoveDown");
        case GridCommand::Remove:
            return QStringLiteral("Remove");
    }
    return QStringLiteral("?");
}

}  // namespace reelvista::keys

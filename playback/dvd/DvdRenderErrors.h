#pragma once

#include <QString>

namespace reelvista::playback::dvd {

// What the user is told when a DVD cannot be played, in the words of the error boxes.
inline QString volumeInvalidText() {
    return QStringLiteral("The specified DVD volume to be played does not exist.");
}
inline QString renderFailText() {
    return QStringLiteral(
        "Some basic error occurred in building the graph.\n"
        "Possibilities include the DVD Navigator filter or the video or audio renderer not "
        "instantiating,\n"
        "a trivial connection or pin enumeration failing, or none of the streams rendering.");
}
inline QString decodersMissingText() {
    return QStringLiteral(
        "There isn't enough hardware or software decoders to decode all streams.");
}

}  // namespace reelvista::playback::dvd

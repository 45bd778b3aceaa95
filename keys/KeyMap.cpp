/*
 * Holds the table that ties each function to its value name and default keys, and fills a key map
 * from the names in the key-map file. RemoteKeyIni walks the same table, so a name's place in its
 * array is the place of its row here. LoadRemoteKeys trims each name, turns it into a key code and
 * stores it under the row's function.
 */
#include "keys/KeyMap.h"

#include "keys/RemoteKeyIni.h"

namespace reelvista::keys {

namespace {

// Blanks and control characters at either end go, as a typed name never holds them there.
QString trimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= u' ')
        ++begin;
    // Stopping at begin keeps a text of blanks alone from running past its start: it ends up
    // empty, and an empty name binds nothing.
    while (end > begin && text[end - 1].unicode() <= u' ')
        --end;
    return text.mid(begin, end - begin);
}

}  // namespace

const std::array<RemoteKeyRow, kKeyFunctionCount>& remoteKeyRows() {
    static const std::array<RemoteKeyRow, kKeyFunctionCount> rows{{
        {KeyFunction::FullScreen, "Video full screen", "F2", "F2"},
        {KeyFunction::ExitProgram, "Exit program", "F4", "F4"},
        {KeyFunction::PlayPause, "Play", "F6", "F6"},
        {KeyFunction::Stop, "Pause", "F7", "F7"},
        {KeyFunction::SlowPlay, "Repeat", "F8", "F8"},
        {KeyFunction::FastPlay, "Next song", "F9", "F9"},
        {KeyFunction::KaraokeChannel, "Karaoke channel", "F10", "F10"},
        {KeyFunction::MainMenu, "Main menu", "F11", "F11"},
        {KeyFunction::PlayList, "Open play list", "F12", "F12"},
        {KeyFunction::Back, "Back", "Esc", "Esc"},
        {KeyFunction::VolumeUp, "Increase volume", "+", "+"},
        {KeyFunction::VolumeDown, "Decrease volume", "-", "-"},
        {KeyFunction::ListUp, "Play list top", "t", "["},
        {KeyFunction::ListDown, "Play list down", "n", "]"},
        {KeyFunction::ListRemove, "Delete", "Delete", "Delete"},
        {KeyFunction::KeyUp, "Key up", ".", "."},
        {KeyFunction::KeyDown, "Key down", ",", ","},
        {KeyFunction::KeyOriginal, "Original key", ";", ";"},
        {KeyFunction::TempoUp, "Tempo up", "*", "*"},
        {KeyFunction::TempoDown, "Tempo down", "#", "#"},
        {KeyFunction::TempoOriginal, "Original tempo", "'", "'"},
    }};
    return rows;
}

bool LoadRemoteKeys(const QString& programFolder, KeyMap& keys) {
    const std::optional<RemoteKeyNames> names = RemoteKeyIni::read(programFolder);
    if (!names)
        return false;
    // Each function is overwritten, so a name the key table lacks clears the binding held before.
    // The name's length counts in UTF-8 bytes: "é" has two, is looked up as a named key and binds
    // nothing.
    for (std::size_t i = 0; i < kKeyFunctionCount; ++i)
        keys[remoteKeyRows()[i].function] = KeyNameToCode(trimBlanks((*names)[i]).toUtf8());
    return true;
}

}  // namespace reelvista::keys

#pragma once

#include <QByteArray>
#include <QString>

namespace reelvista::karaoke {

// Text of a lyrics file: UTF-8 with or without its byte order mark, UTF-16 (or UTF-32) with
// its mark in either byte order, and otherwise GB18030, the encoding most Chinese lyrics
// files were saved in. Bytes that are valid UTF-8 are taken as UTF-8.
QString decodeLyricsFile(const QByteArray& bytes);

// The encodings lyrics inside a MIDI file come in, which carry no mark.
enum class LegacyEncoding { Utf8, Gb18030, Western };

// The encoding of all the lyric bytes of one file: UTF-8 when they are valid UTF-8; GB18030
// when they read as GB18030 without a fault and mostly give Chinese characters; Windows-1252
// (the Western files) otherwise.
LegacyEncoding guessLegacyEncoding(const QByteArray& bytes);
QString decodeLegacyText(const QByteArray& bytes, LegacyEncoding encoding);

// Blanks removed at one end.
void trimStart(QString& text);
void trimEnd(QString& text);

// Control characters (tabs aside) removed, which a damaged or binary file brings.
QString withoutControlCharacters(const QString& text);

}  // namespace reelvista::karaoke

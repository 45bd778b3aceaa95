/*
 * Turns lyric bytes of unknown encoding into text and tidies that text. A whole lyrics file is
 * decoded in one call, by its byte order mark if it has one and otherwise by trying UTF-8 before
 * GB18030. Lyrics from a MIDI file take two calls: the encoding is guessed from all their bytes
 * together, then each piece is decoded with that one answer, because a single syllable is too
 * short to judge by.
 */
#include "playback/karaoke/LyricsText.h"

#include <QList>
#include <QStringDecoder>

#include <optional>

namespace reelvista::karaoke {

namespace {

bool startsWith(const QByteArray& bytes, std::initializer_list<unsigned char> mark) {
    if (bytes.size() < qsizetype(mark.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char byte : mark) {
        // The cast matters where char is signed: a byte 0xFF would otherwise compare as -1 and
        // never match the mark.
        if (static_cast<unsigned char>(bytes[i++]) != byte)
            return false;
    }
    return true;
}

QString decodeWith(QStringDecoder::Encoding encoding, QByteArrayView bytes) {
    QStringDecoder decoder(encoding);
    return decoder(bytes);
}

// The text when the bytes are valid UTF-8 throughout, else nothing.
std::optional<QString> strictUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Without a GB18030 decoder `faulty` is set as well, so guessLegacyEncoding then settles on
// Western.
QString gb18030(QByteArrayView bytes, bool* faulty = nullptr) {
    QStringDecoder decoder("GB18030");
    if (!decoder.isValid()) {
        // A Qt built without ICU knows no GB18030; the text is then read as Latin-1.
        if (faulty)
            *faulty = true;
        return QString::fromLatin1(bytes);
    }
    QString text = decoder(bytes);
    if (faulty)
        *faulty = decoder.hasError();
    return text;
}

// Chinese punctuation and full-width forms count as well as the ideographs, since they too speak
// for a Chinese text.
bool isHan(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x20000 && c <= 0x2FA1F) || (c >= 0x3000 && c <= 0x303F) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

}  // namespace

QString decodeLyricsFile(const QByteArray& bytes) {
    QString text;
    // The UTF-32 little-endian mark begins with the two bytes of the UTF-16 one, so it has to be
    // tested first; otherwise such a file would be read as UTF-16. Each branch cuts its mark off
    // before decoding.
    if (startsWith(bytes, {0xFF, 0xFE, 0x00, 0x00}))
        text = decodeWith(QStringDecoder::Utf32LE, QByteArrayView(bytes).sliced(4));
    else if (startsWith(bytes, {0x00, 0x00, 0xFE, 0xFF}))
        text = decodeWith(QStringDecoder::Utf32BE, QByteArrayView(bytes).sliced(4));
    else if (startsWith(bytes, {0xEF, 0xBB, 0xBF}))
        text = decodeWith(QStringDecoder::Utf8, QByteArrayView(bytes).sliced(3));
    else if (startsWith(bytes, {0xFF, 0xFE}))
        text = decodeWith(QStringDecoder::Utf16LE, QByteArrayView(bytes).sliced(2));
    else if (startsWith(bytes, {0xFE, 0xFF}))
        text = decodeWith(QStringDecoder::Utf16BE, QByteArrayView(bytes).sliced(2));
    else if (std::optional<QString> utf8 = strictUtf8(bytes))
        text = *utf8;
    else
        text = gb18030(bytes);
    return text;
}

LegacyEncoding guessLegacyEncoding(const QByteArray& bytes) {
    // Plain ASCII ends here too, so the count below deals only with bytes that are not UTF-8.
    if (strictUtf8(bytes))
        return LegacyEncoding::Utf8;
    bool faulty = false;
    const QString text = gb18030(bytes, &faulty);
    if (faulty)
        return LegacyEncoding::Western;
    qsizetype han = 0;
    qsizetype other = 0;
    // Counting in UCS-4 makes a character beyond the 16-bit range count once, not as two
    // surrogates that isHan would not know.
    for (char32_t c : text.toUcs4()) {
        if (c < 0x80)
            continue;
        if (isHan(c))
            ++han;
        else
            ++other;
    }
    // Western accented letters can also form faultless GB18030 pairs, so a clear majority is asked
    // for: 5 Han to 3 others gives Gb18030, 3 to 3 gives Western.
    return han > other ? LegacyEncoding::Gb18030 : LegacyEncoding::Western;
}

QString decodeLegacyText(const QByteArray& bytes, LegacyEncoding encoding) {
    switch (encoding) {
        case LegacyEncoding::Utf8:
            return QString::fromUtf8(bytes);
        case LegacyEncoding::Gb18030:
            return gb18030(bytes);
        case LegacyEncoding::Western:
            break;
    }
    QStringDecoder western("windows-1252");
    if (!western.isValid())
        return QString::fromLatin1(bytes);
    return western(bytes);
}

void trimStart(QString& text) {
    qsizetype blanks = 0;
    while (blanks < text.size() && text[blanks].isSpace())
        ++blanks;
    text.remove(0, blanks);
}

void trimEnd(QString& text) {
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
}

QString withoutControlCharacters(const QString& text) {
    QString clean;
    clean.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // The range from 0x7F covers delete and the C1 controls; 0xFEFF is a byte order mark left
        // inside the text.
        const bool control = u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0xFEFF;
        if (u == u'\t' || !control)
            clean.append(c);
    }
    return clean;
}

}  // namespace reelvista::karaoke

/*
 * Turns the fields of a DVD audio stream into caption text. Format codes come from
 * audioFormatCode() and are looked up by audioFormatName(), so the two must agree on the
 * numbering; audioCaption() joins the names with the stream's figures.
 */
#include "playback/dvd/StreamCaptions.h"

#include <QLocale>

#include <array>

namespace reelvista::playback::dvd {

namespace {

constexpr int kLanguageNameMax = 49;
// One past the last index of the names in audioFormatName(), which therefore gives "Other" for it.
constexpr int kOtherFormat = 8;

}  // namespace

int audioFormatCode(int ifoFormat) {
    switch (ifoFormat) {
        case 0:
            return 0;  // AC3
        case 2:
            return 1;  // MPEG1
        case 3:
            return 3;  // MPEG2
        case 4:
            return 5;  // LPCM
        case 6:
            return 6;  // DTS
        default:
            return kOtherFormat;
    }
}

QString audioFormatName(int formatCode) {
    static const std::array<const char*, 8> names = {"AC3",       "MPEG1", "MPEG1_DRC", "MPEG2",
                                                     "MPEG2_DRC", "LPCM",  "DTS",       "SDDS"};
    if (formatCode < 0 || formatCode >= int(names.size()))
        return QStringLiteral("Other");
    return QString::fromLatin1(names.at(formatCode));
}

QString languageName(const QString& iso639) {
    const QLocale::Language language = QLocale::codeToLanguage(iso639.trimmed().toLower());
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return QStringLiteral("Unknown");
    return QLocale::languageToString(language).left(kLanguageNameMax);
}

QString audioCaption(const DvdStreamInfo& stream) {
    // The two names are filled in by one call, so a percent sign in either is not taken for a
    // placeholder; the numbers then fill %3 and %4 in order.
    return QStringLiteral("%1, %2 %3Hz %4 Channels")
        .arg(languageName(stream.language), audioFormatName(stream.formatCode))
        .arg(stream.sampleRate)
        .arg(stream.channels);
}

}  // namespace reelvista::playback::dvd

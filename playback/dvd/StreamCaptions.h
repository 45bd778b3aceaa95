#pragma once

#include <QString>

#include "playback/core/DvdNavigation.h"

namespace reelvista::playback::dvd {

// The format code of a DVD audio stream from the code the disc's IFO carries
// (0 AC3, 2 MPEG-1, 3 MPEG-2 extended, 4 LPCM, 6 DTS); others give 8.
int audioFormatCode(int ifoFormat);

// "AC3", "MPEG1", … "SDDS" by format code, "Other" for any other code.
QString audioFormatName(int formatCode);

// The display name of an ISO 639 language code ("en" → "English"), at most 49 characters;
// "Unknown" when the code names no language.
QString languageName(const QString& iso639);

// "English, AC3 48000Hz 6 Channels".
QString audioCaption(const DvdStreamInfo& stream);

}  // namespace reelvista::playback::dvd

#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

#include "playback/karaoke/LyricsTimeline.h"

namespace reelvista::karaoke {

// An LRC lyrics file: lines with one or more time tags ("[mm:ss]", "[mm:ss.xx]",
// "[mm:ss.xxx]"), words with times of their own ("<mm:ss.xx>") in enhanced files, and id tags
// such as "[ti:title]", "[ar:artist]" and "[offset:ms]". A positive offset shows every line
// that much sooner.
class LrcDocument {
  public:
    // The document, or nothing when the text holds no time tag at all (it is not a song); the
    // reason goes to `error`.
    static std::optional<LrcDocument> parse(const QByteArray& bytes, QString* error = nullptr);
    static std::optional<LrcDocument> parseText(const QString& text, QString* error = nullptr);

    // The id tags by their name in lower case, values trimmed.
    const QMap<QString, QString>& tags() const { return tags_; }
    qint64 offsetMs() const { return offsetMs_; }
    // The title and artist lines, then the lines in the order of their times.
    const LyricsTimeline& timeline() const { return timeline_; }

  private:
    QMap<QString, QString> tags_;
    qint64 offsetMs_ = 0;
    LyricsTimeline timeline_;
};

}  // namespace reelvista::karaoke

#pragma once

#include "playback/karaoke/LyricsPainter.h"
#include "playback/karaoke/LyricsTimeline.h"
#include "playback/songs/PictureTrack.h"

namespace reelvista::playback::songs {

// Lyrics as a picture track: the line being sung and the next one (or the title lines before
// the first), the sung part in its colour. The sung part grows a whole character at a time,
// each character coloured from the moment its singing starts, so a new picture is painted only
// when a character or a line changes, not for every video frame.
class LyricsPictures : public PictureTrack {
  public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;

    explicit LyricsPictures(karaoke::LyricsTimeline timeline);

    QSize pictureSize() const override { return {kWidth, kHeight}; }
    void seek(qint64 songNs) override;
    std::optional<qint64> playTo(qint64 songNs) override;
    void paint(QImage& picture) override;

    // What is shown at a time: the line being sung, the next, and the characters sung.
    struct Shown {
        int current = -1;
        int next = -1;
        int sungCharacters = 0;
        bool operator==(const Shown&) const = default;
    };
    Shown shownAt(qint64 songNs) const;

  private:
    karaoke::LyricsTimeline timeline_;
    karaoke::LyricsPainter painter_{timeline_};
    Shown shown_;
    qint64 at_ = 0;
};

}  // namespace reelvista::playback::songs

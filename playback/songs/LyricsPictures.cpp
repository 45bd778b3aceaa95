#include "playback/songs/LyricsPictures.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace reelvista::playback::songs {

namespace {

// A character counts as sung from the moment its singing starts; the share of a character
// rounding errors leave is not a start.
constexpr double kStartedShare = 1e-6;
// The timeline counts milliseconds.
constexpr qint64 kStepNs = 1'000'000;

}  // namespace

LyricsPictures::LyricsPictures(karaoke::LyricsTimeline timeline) : timeline_(std::move(timeline)) {}

LyricsPictures::Shown LyricsPictures::shownAt(qint64 songNs) const {
    const karaoke::LyricsTimeline::Moment moment = timeline_.at(songNs / 1'000'000);
    Shown shown;
    shown.current = moment.current;
    shown.next = moment.next;
    if (moment.current >= 0)
        shown.sungCharacters = int(std::ceil(moment.sungCharacters - kStartedShare));
    return shown;
}

void LyricsPictures::seek(qint64 songNs) {
    shown_ = shownAt(songNs);
    at_ = songNs;
}

std::optional<qint64> LyricsPictures::playTo(qint64 songNs) {
    const Shown shown = shownAt(songNs);
    if (songNs <= at_ || shown == shown_) {
        at_ = std::max(at_, songNs);
        return std::nullopt;
    }
    // The first millisecond on the way that shows something else: the picture changed there.
    qint64 unchanged = at_;
    qint64 changed = songNs;
    while (changed - unchanged > kStepNs) {
        const qint64 middle = unchanged + (changed - unchanged) / 2;
        (shownAt(middle) == shown_ ? unchanged : changed) = middle;
    }
    shown_ = shown;
    at_ = songNs;
    return changed;
}

void LyricsPictures::paint(QImage& picture) {
    karaoke::LyricsTimeline::Moment moment;
    moment.current = shown_.current;
    moment.next = shown_.next;
    moment.sungCharacters = shown_.sungCharacters;
    painter_.paint(picture, moment);
}

}  // namespace reelvista::playback::songs

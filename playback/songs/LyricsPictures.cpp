#include "playback/songs/LyricsPictures.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace reelvista::playback::songs {

namespace {

// The share of a character that rounding leaves in a count of whole characters.
constexpr double kRounding = 1e-6;
constexpr qint64 kMsNs = 1'000'000;

}  // namespace

LyricsPictures::LyricsPictures(karaoke::LyricsTimeline timeline) : timeline_(std::move(timeline)) {}

LyricsPictures::Shown LyricsPictures::shownAt(qint64 songNs) const {
    const karaoke::LyricsTimeline::Moment moment = timeline_.at(songNs / kMsNs);
    Shown shown;
    shown.current = moment.current;
    shown.next = moment.next;
    if (moment.current >= 0) {
        // The characters whose singing has started: those sung, and the one being sung.
        const auto length = int(timeline_.lines()[moment.current].text.size());
        shown.sungCharacters =
            std::min(length, int(std::floor(moment.sungCharacters + kRounding)) + 1);
    }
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
    const qint64 from = at_;
    qint64 unchanged = from / kMsNs;
    qint64 changed = (songNs + kMsNs - 1) / kMsNs;
    while (changed - unchanged > 1) {
        const qint64 middle = unchanged + (changed - unchanged) / 2;
        (shownAt(middle * kMsNs) == shown_ ? unchanged : changed) = middle;
    }
    shown_ = shown;
    at_ = songNs;
    return std::clamp(changed * kMsNs, from, songNs);
}

void LyricsPictures::paint(QImage& picture) {
    karaoke::LyricsTimeline::Moment moment;
    moment.current = shown_.current;
    moment.next = shown_.next;
    moment.sungCharacters = shown_.sungCharacters;
    painter_.paint(picture, moment);
}

}  // namespace reelvista::playback::songs

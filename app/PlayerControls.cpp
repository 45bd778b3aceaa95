// The user's commands on the playing item: play and pause, stop, speeds, volume, seeking
// and the time display.
#include <cmath>

#include "app/Player.h"
#include "app/PlayerView.h"
#include "library/PlayList.h"
#include "playback/MediaGraph.h"
#include "playback/TimeText.h"
#include "playback/core/DvdNavigation.h"

namespace reelvista::app {

using playback::GraphState;

namespace {

// Btn_PlayClick compares the graph's rate with these two by equality, so the speed buttons must
// set exactly these values.
constexpr double kFastRate = 2.0;
constexpr double kSlowRate = 0.5;
constexpr int kMaxVolume = 65535;
constexpr double kEarlyEndSeconds = 2.5;

}  // namespace

// A press does one of three things: it toggles pause on an active item, returns a fast or slow
// item to normal speed, or starts row 1 when the player is stopped and the list has rows.
void Player::Btn_PlayClick() {
    const bool active = graph_.active();
    if (DvdMode() && active) {
        if (graph_.state() == GraphState::Playing) {
            graph_.pause();
            Timer_error.stop();
            // playRow_ is one past the row being played, so with row 3 playing it holds 4 and the
            // phase names row 3.
            announce(PlayerPhase::Kind::Paused, playRow_ - 1);
        } else {
            PlayDVD(QString());
            Timer_error.start();
            announce(PlayerPhase::Kind::Playing, playRow_ - 1);
        }
        return;
    }
    // Going back to normal speed uses up the press; pausing takes a second one.
    if (active && (graph_.rate() == kFastRate || graph_.rate() == kSlowRate)) {
        graph_.setRate(1.0);
        return;
    }
    if (active) {
        if (graph_.state() == GraphState::Playing) {
            graph_.pause();
            Timer_error.stop();
            screenSaver_.release();
            announce(PlayerPhase::Kind::Paused, playRow_ - 1);
        } else {
            graph_.play();
            Timer_error.start();
            announce(PlayerPhase::Kind::Playing, playRow_ - 1);
        }
        if (!stopped_)
            return;
    }
    if (list_.nextListRow() > 1 && stopped_)
        StartPlayRow(1, StartPrelude::None);
}

void Player::MMStopClick() {
    if (!graph_.active() || graph_.state() == GraphState::Stopped)
        return;
    Timer_error.stop();
    graph_.stop();
    screenSaver_.release();
    announce(PlayerPhase::Kind::Stopped, playRow_ - 1);
}

// Unlike Btn_PlayClick this never resumes, so a repeated call does nothing.
void Player::Menu_DVD_PauseClick() {
    if (graph_.state() != GraphState::Playing)
        return;
    Timer_error.stop();
    graph_.pause();
    screenSaver_.release();
    announce(PlayerPhase::Kind::Paused, playRow_ - 1);
}

void Player::speed(double rate) {
    if (!graph_.active())
        return;
    if (DvdMode()) {
        // On a DVD the rate only picks the direction: 2.0 runs forward and 0.5 runs backward.
        if (playback::DvdNavigation* dvd = graph_.dvdNavigation())
            rate > 1.0 ? dvd->fastForward() : dvd->fastBackward();
        return;
    }
    if (!item_.capabilities.rateChanges)
        return;
    graph_.pause();
    graph_.setRate(rate);
    // This runs whatever the state was before, so choosing a speed also sets a paused item going.
    graph_.play();
}

void Player::Btn_FastplayClick() {
    speed(kFastRate);
}
void Player::Btn_LowplayClick() {
    speed(kSlowRate);
}

void Player::SetWaveVolume(int volume) {
    graph_.setVolume(double(qBound(0, volume, kMaxVolume)) / kMaxVolume);
}

void Player::TrackBar_MainMouseDown() {
    seekDragging_ = true;
}

void Player::TrackBar_MainMouseUp(int position, int maximum) {
    // A DVD's end is the end of the title that plays; in a menu it has none.
    if (item_.capabilities.positionSeeks && maximum > 0) {
        if (const auto end = graph_.stopPosition()) {
            // The cast avoids an integer division that would give 0 below the maximum. Positions
            // count 10,000 units to the millisecond: bar 2500 of 10000 with an end of
            // 1,200,000,000 seeks to 300,000,000 and shows 30,000 of 120,000 ms.
            const auto target = static_cast<qint64>(double(position) / maximum * double(*end));
            graph_.seek(target);
            // The time follows the bar at once: while paused no poll would tell it.
            emit timeShown(target / 10'000, *end / 10'000);
        }
    }
    // Cleared even when nothing was sought, or the polls would leave the bar where it is.
    seekDragging_ = false;
}

void Player::setDvdTitleLength(qint64 lengthMs) {
    dvdTitleSeconds_ = quint32(qMax<qint64>(0, lengthMs) / 1000);
}

void Player::MsPlayer1DVDCurrentHMSFTime(qint64 titlePositionMs) {
    if (seekDragging_ || dvdTitleSeconds_ == 0)
        return;
    // Whole seconds: 75,400 ms becomes 75, and in a title of 600 s the bar goes to 75 * 10000 /
    // 600 = 1250.
    const qint64 elapsed = qMax<qint64>(0, titlePositionMs) / 1000;
    // Halves go to the even neighbour.
    view_.setPositionBar(int(std::nearbyint(double(elapsed) * 10000 / dvdTitleSeconds_)));
    emit timeShown(elapsed * 1000, qint64(dvdTitleSeconds_) * 1000);
}

void Player::DTrack1Timer(qint64 positionMs, qint64 durationMs) {
    lastDurationMs_ = durationMs;
    emit timeShown(positionMs, durationMs);
    if (!seekDragging_ && durationMs > 0)
        view_.setPositionBar(playback::positionBarValue(positionMs, durationMs));
    // Both times are cut to whole seconds first, so the item ends at a difference of 2 or less:
    // 200,900 and 198,100 ms give 200 - 198 = 2, although 2.8 s remain.
    if (item_.capabilities.endsEarly && durationMs / 1000 - positionMs / 1000 < kEarlyEndSeconds)
        Playend();
}

}  // namespace reelvista::app

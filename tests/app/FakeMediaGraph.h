/*
 * Gives player and menu tests a graph whose answers they set in public fields and whose calls they
 * read back afterwards. A render activates the graph if needed, then ends through finishRender(),
 * called by a posted timer or by the test. Activation, rendering and clearing share a ticket
 * counter, so an outcome that was overtaken is dropped. After a successful render the path's kind
 * decides whether the audio tracks or the DVD is handed out; until then both are null.
 */
#pragma once

#include <QSet>
#include <QStringList>
#include <QTimer>

#include "playback/MediaGraph.h"
#include "playback/core/AudioTracks.h"
#include "playback/core/DvdNavigation.h"
#include "playback/core/MediaKind.h"

namespace reelvista::test {

// Audio streams that only record the choices.
class FakeAudioTracks : public playback::AudioTracks {
  public:
    QList<playback::AudioTrackInfo> list;
    int chosen = 0;
    QList<int> selections;  // every index asked for, in order
    QList<playback::AudioTrackInfo> tracks() const override { return list; }
    int current() const override { return chosen; }
    // An index outside the list is refused and leaves both fields alone: with two tracks, 0 and 1
    // are recorded and 2 is not.
    bool select(int index) override {
        if (index < 0 || index >= list.size())
            return false;
        selections << index;
        chosen = index;
        return true;
    }
};

// A DVD that records the commands it gets.
class FakeDvdNavigation : public playback::DvdNavigation {
  public:
    // Holds one text per command in the order of the calls, such as "next" or "audio 1", so a test
    // can compare a whole sequence.
    QStringList commands;
    qint64 lengthMs = 0;
    QList<playback::DvdStreamInfo> audio;
    QList<playback::DvdStreamInfo> subtitles;
    int audioChoice = 0;
    int subtitleChoice = 0;
    bool subtitlesShown = false;

    bool showRootMenu() override { return record("root"); }
    bool nextChapter() override { return record("next"); }
    bool previousChapter() override { return record("previous"); }
    bool fastForward() override { return record("forward"); }
    bool fastBackward() override { return record("backward"); }
    bool normalSpeed() override { return record("normal"); }
    // The window's size is part of the text: point 10,20 in a 640 by 480 window gives "move 10,20
    // in 640x480". A click records its point only.
    void pointerMoved(QPoint at, QSize window) override {
        record(QStringLiteral("move %1,%2 in %3x%4")
                   .arg(at.x())
                   .arg(at.y())
                   .arg(window.width())
                   .arg(window.height()));
    }
    void pointerClicked(QPoint at, QSize) override {
        record(QStringLiteral("click %1,%2").arg(at.x()).arg(at.y()));
    }
    qint64 titleLengthMs() const override { return lengthMs; }
    QList<playback::DvdStreamInfo> audioStreams() const override { return audio; }
    QList<playback::DvdStreamInfo> subtitleStreams() const override { return subtitles; }
    int currentAudio() const override { return audioChoice; }
    int currentSubtitle() const override { return subtitleChoice; }
    bool subtitlesOn() const override { return subtitlesShown; }
    // The index is stored as given, without a look at the audio list, so a test sees exactly what
    // the caller sent.
    bool selectAudio(int index) override {
        audioChoice = index;
        return record(QStringLiteral("audio %1").arg(index));
    }
    // Choosing a stream also shows it: subtitlesOn() is true afterwards with no "subtitles on"
    // among the commands.
    bool selectSubtitle(int index) override {
        subtitleChoice = index;
        subtitlesShown = true;
        return record(QStringLiteral("subtitle %1").arg(index));
    }
    // The chosen stream is kept, so switching off and on again returns to the same one.
    bool setSubtitlesOn(bool on) override {
        subtitlesShown = on;
        return record(on ? QStringLiteral("subtitles on") : QStringLiteral("subtitles off"));
    }

  private:
    bool record(const QString& command) {
        commands << command;
        return true;
    }
};

// A media graph that plays nothing: it records what it was asked and renders every file
// except those named broken, reporting the outcome from the event loop as the real graph
// does. With holdRenders the outcome waits for finishRender(). Tests raise its events by
// hand.
class FakeMediaGraph : public playback::MediaGraph {
  public:
    QSet<QString> brokenFiles;
    QStringList rendered;
    double volume = -1;
    // Positions are in units of 100 ns, 10,000,000 to the second. A test can empty this to give an
    // item without a known end.
    std::optional<qint64> end = 40'000'000;  // 4 s
    std::optional<qint64> lastSeek;
    int pauses = 0;
    bool holdRenders = false;
    FakeAudioTracks tracks;
    FakeDvdNavigation dvd;

    // Even a call that changes nothing withdraws the pending render and the rendered item; only
    // the signal depends on a real change. It is sent before state_ is set, so a slot sees the new
    // active() with the old state().
    void setActive(bool active) override {
        ++ticket_;
        renderPending_ = false;
        itemRendered_ = false;
        const bool changed = active != active_;
        active_ = active;
        if (changed)
            emit activeChanged(active);
        state_ = active ? playback::GraphState::Stopped : playback::GraphState::NotInitialised;
    }
    bool active() const override { return active_; }
    void renderFile(const QString& path) override {
        if (!active_)
            setActive(true);
        // Counted after the activation, which moves the ticket too, so that the outcome posted
        // below carries the newest number.
        ++ticket_;
        rendered << path;
        dvdRendered_ = playback::capabilitiesOf(path).dvdNavigation;
        renderPending_ = true;
        itemRendered_ = false;
        // The ticket and the verdict are fixed now, so a later change to brokenFiles does not
        // affect this render. On a fresh graph activation makes the ticket 1 and this render 2; a
        // clearGraph() before the timer fires makes it 3, and the timer does nothing.
        if (!holdRenders)
            QTimer::singleShot(0, this, [this, ticket = ticket_, ok = !brokenFiles.contains(path)] {
                if (ticket == ticket_)
                    finishRender(ok);
            });
    }
    // Ends the pending render, as the real graph does when prerolling ends.
    void finishRender(bool ok) {
        // Each render ends at most once: a second call, or one after clearGraph(), sends no
        // signal.
        if (!renderPending_)
            return;
        renderPending_ = false;
        // All fields are set before the signal goes out, so a slot can ask for the tracks or call
        // play() straight away.
        itemRendered_ = ok;
        state_ = ok ? playback::GraphState::Paused : playback::GraphState::Stopped;
        rate_ = 1.0;
        emit renderFinished(ok);
    }
    bool renderPending() const { return renderPending_; }
    bool play() override { return setState(playback::GraphState::Playing); }
    bool pause() override {
        // Counted even when the graph is inactive and the pause is refused.
        ++pauses;
        return setState(playback::GraphState::Paused);
    }
    bool stop() override { return setState(playback::GraphState::Stopped); }
    playback::GraphState state() const override { return state_; }
    void setRate(double rate) override { rate_ = rate; }
    double rate() const override { return rate_; }
    // Drops the item and any pending outcome but leaves the graph active and its state as it was.
    void clearGraph() override {
        ++ticket_;
        renderPending_ = false;
        itemRendered_ = false;
    }
    std::optional<qint64> stopPosition() const override { return active_ ? end : std::nullopt; }
    // The position is recorded even when the graph is inactive and the seek reports failure.
    bool seek(qint64 position) override {
        lastSeek = position;
        return active_;
    }
    void setVolume(double v) override { volume = v; }
    QString errorText() const override { return QStringLiteral("broken"); }
    // Null for a DVD, whose streams are reached through dvdNavigation(), and null while a render
    // is pending or after it failed.
    playback::AudioTracks* audioTracks() override {
        return itemRendered_ && !dvdRendered_ ? &tracks : nullptr;
    }
    playback::DvdNavigation* dvdNavigation() override {
        return itemRendered_ && dvdRendered_ ? &dvd : nullptr;
    }

    // These raise the signal and nothing more: after complete() the state is still Playing if it
    // was before.
    void complete() { emit graphComplete(); }
    void streamError() { emit streamErrorStopped(); }
    void poll(qint64 positionMs, qint64 durationMs) { emit positionPolled(positionMs, durationMs); }
    void chapterStart(int chapter) { emit dvdChapterStarted(chapter); }
    void dvdTime(qint64 positionMs) { emit dvdCurrentTime(positionMs); }

  private:
    // Play, pause and stop all pass through here, so an inactive graph refuses each of them and
    // keeps its state.
    bool setState(playback::GraphState state) {
        if (!active_)
            return false;
        state_ = state;
        return true;
    }

    bool dvdRendered_ = false;  // the last render was of a DVD
    playback::GraphState state_ = playback::GraphState::NotInitialised;
    bool active_ = false;
    bool renderPending_ = false;
    bool itemRendered_ = false;
    quint64 ticket_ = 0;
    double rate_ = 1.0;
};

}  // namespace reelvista::test

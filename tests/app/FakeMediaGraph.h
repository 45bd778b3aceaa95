#pragma once

#include <QSet>
#include <QStringList>

#include "playback/MediaGraph.h"

namespace reelvista::test {

// A media graph that plays nothing: it records what it was asked and renders every file
// except those named broken. Tests raise its events by hand.
class FakeMediaGraph : public playback::MediaGraph {
  public:
    QSet<QString> brokenFiles;
    QStringList rendered;
    double volume = -1;
    std::optional<qint64> end = 40'000'000;  // 4 s
    std::optional<qint64> lastSeek;
    int pauses = 0;

    void setMode(playback::GraphMode mode) override { mode_ = mode; }
    playback::GraphMode mode() const override { return mode_; }
    void setActive(bool active) override {
        const bool changed = active != active_;
        active_ = active;
        if (changed)
            emit activeChanged(active);
        state_ = active ? playback::GraphState::Stopped : playback::GraphState::NotInitialised;
    }
    bool active() const override { return active_; }
    bool renderFile(const QString& path) override {
        if (!active_)
            setActive(true);
        rendered << path;
        if (brokenFiles.contains(path))
            return false;
        state_ = playback::GraphState::Paused;
        rate_ = 1.0;
        return true;
    }
    bool play() override { return setState(playback::GraphState::Playing); }
    bool pause() override {
        ++pauses;
        return setState(playback::GraphState::Paused);
    }
    bool stop() override { return setState(playback::GraphState::Stopped); }
    playback::GraphState state() const override { return state_; }
    void setRate(double rate) override { rate_ = rate; }
    double rate() const override { return rate_; }
    void clearGraph() override {}
    std::optional<qint64> stopPosition() const override { return active_ ? end : std::nullopt; }
    bool seek(qint64 position) override {
        lastSeek = position;
        return active_;
    }
    void setVolume(double v) override { volume = v; }
    QString errorText() const override { return QStringLiteral("broken"); }

    void complete() { emit graphComplete(); }
    void streamError() { emit streamErrorStopped(); }
    void poll(qint64 positionMs, qint64 durationMs) { emit positionPolled(positionMs, durationMs); }

  private:
    bool setState(playback::GraphState state) {
        if (!active_)
            return false;
        state_ = state;
        return true;
    }

    playback::GraphMode mode_ = playback::GraphMode::Normal;
    playback::GraphState state_ = playback::GraphState::NotInitialised;
    bool active_ = false;
    double rate_ = 1.0;
};

}  // namespace reelvista::test

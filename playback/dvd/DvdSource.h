#pragma once

#include <memory>

#include "playback/core/MediaSource.h"
#include "playback/dvd/GstDvdNavigation.h"

namespace reelvista::playback::dvd {

// A DVD folder or disc, named by its "VIDEO_TS.IFO": the disc's own first-play program with
// its menus, then its titles. Only a title has a running time; a menu may stand still for
// good. Failures are told in the words of the DVD error boxes.
class DvdSource : public MediaSource {
  public:
    explicit DvdSource(const SourceContext& context);
    ~DvdSource() override;

    bool attach(const QString& path, QString* error) override;
    std::chrono::milliseconds prerollBound() const override;
    QString renderErrorText(const GError& error) const override;
    QString prerollTimeoutText() const override;
    QString stallText(qint64 positionMs) const override;
    std::optional<qint64> positionMs() const override;
    qint64 durationMs() const override;
    void reportPosition(SourceListener& listener, qint64 positionMs) const override;
    PipelineCommands::Command seekCommand(std::optional<qint64> positionMs,
                                          double rate) const override;
    bool rateChanges() const override { return false; }
    DvdNavigation* dvdNavigation() override { return navigation_.get(); }

  private:
    SourceContext context_;
    std::unique_ptr<GstDvdNavigation> navigation_;
    gulong sourceSetup_ = 0;
};

}  // namespace reelvista::playback::dvd

#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "playback/FileSource.h"
#include "playback/songs/PictureTrack.h"

namespace reelvista::playback {

// A karaoke song in playbin: its sound plays as a file would (through the channel balancer,
// sought, at any speed), and its pictures, CD+G graphics or lyrics, take the place playbin
// keeps for a visualisation of sound without video, so they follow the sound on the
// pipeline's clock. Each kind of song says where its sound and its pictures come from.
class SongSource : public FileSource {
  public:
    using FileSource::FileSource;
    ~SongSource() override;

    bool attach(const QString& path, QString* error) final;
    PipelineCommands::Command seekCommand(std::optional<qint64> positionMs,
                                          double rate) const final;

  protected:
    // Where a song's sound comes from: a file played as it is, or playbin's application
    // source set up by the song.
    struct Sound {
        QString file;
        std::function<void(GstElement* appSource)> feed;
    };
    struct Song {
        Sound sound;
        std::shared_ptr<songs::PictureTrack> pictures;
    };
    // The song of the item at the path; nothing, with the reason, when it cannot be played.
    virtual std::optional<Song> open(const QString& path, QString* error) = 0;

  private:
    gulong sourceSetup_ = 0;
};

}  // namespace reelvista::playback

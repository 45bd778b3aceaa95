#pragma once

#include <QString>

#include "playback/FilterSlot.h"

namespace reelvista::platform {
class Registry;
}

namespace reelvista::app {

// The long names of the three slots' factories: section "Decoders" of "Reelvista.ini" in
// the program folder, keys Splitter, VideoDecoder and AudioDecoder; a missing file, key or
// value takes the default, which exists on Debian 12.
struct DecoderNames {
    QString splitter = QStringLiteral("Matroska demuxer");
    QString videoDecoder =
        QStringLiteral("libav H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10 decoder");
    QString audioDecoder = QStringLiteral("libav AAC (Advanced Audio Coding) decoder");
};
DecoderNames loadDecoderNames(const QString& programFolder);

// The splitter and the two decoders that items with several audio streams play through.
class DecoderSlots {
  public:
    void fill(const DecoderNames& names);
    void attach(playback::GstMediaGraph& graph);
    void detach();

    const playback::FilterSlot& splitter() const { return Ftest; }
    const playback::FilterSlot& videoDecoder() const { return Filter2; }
    const playback::FilterSlot& audioDecoder() const { return Filter3; }

  private:
    playback::FilterSlot Ftest;
    playback::FilterSlot Filter2;
    playback::FilterSlot Filter3;
};

// Removes the eleven media-type extension keys, in order; a key that cannot be removed is
// passed over.
void removeExtensionKeys(platform::Registry& registry);
// Writes the three values of the karaoke renderers, in order; failures are passed over.
void writeRendererValues(platform::Registry& registry);

}  // namespace reelvista::app

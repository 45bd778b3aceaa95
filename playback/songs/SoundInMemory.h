#pragma once

#include <QByteArray>

#include <gst/gst.h>

namespace reelvista::playback::songs {

// Has playbin's application source play a sound file held in memory: its bytes as a seekable
// stream, which playbin takes apart and decodes as it would the file. The bytes are shared
// with the source for as long as it lives; nothing is written anywhere.
void feedSoundBytes(GstElement* appSource, const QByteArray& bytes);

}  // namespace reelvista::playback::songs

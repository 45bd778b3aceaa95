#include "playback/SongSource.h"

#include <gst/app/gstappsrc.h>

#include "playback/songs/KaraokePicture.h"

namespace reelvista::playback {

namespace {

// playbin's flag that shows a visualisation for sound without video.
constexpr guint kVisualisationFlag = 1 << 3;

using Feed = std::function<void(GstElement*)>;

// The longest a seek waits for the pipeline to settle around it.
constexpr GstClockTime kSettleWait = 2 * GST_SECOND;

}  // namespace

SongSource::~SongSource() {
    if (sourceSetup_)
        g_signal_handler_disconnect(context().playbin, sourceSetup_);
}

bool SongSource::attach(const QString& path, QString* error) {
    std::optional<Song> song = open(path, error);
    if (!song)
        return false;
    GstElement* playbin = context().playbin;
    if (song->sound.feed) {
        g_object_set(playbin, "uri", "appsrc://", nullptr);
        sourceSetup_ = g_signal_connect_data(
            playbin, "source-setup",
            G_CALLBACK(+[](GstElement*, GstElement* source, gpointer feed) {
                if (GST_IS_APP_SRC(source))
                    (*static_cast<Feed*>(feed))(source);
            }),
            new Feed(std::move(song->sound.feed)),
            [](gpointer feed, GClosure*) { delete static_cast<Feed*>(feed); }, GConnectFlags(0));
    } else if (!FileSource::attach(song->sound.file, error)) {
        return false;
    }
    guint flags = 0;
    g_object_get(playbin, "flags", &flags, nullptr);
    const ElementPtr pictures = songs::makeKaraokePicture(std::move(song->pictures));
    g_object_set(playbin, "flags", flags | kVisualisationFlag, "vis-plugin", pictures.get(),
                 nullptr);
    return true;
}

PipelineCommands::Command SongSource::seekCommand(std::optional<qint64> positionMs,
                                                  double rate) const {
    // A flush while playing hands the pictures' sink its first picture before the pipeline
    // has its new base time, and the sparse pictures after it could wait on the old one for
    // good: the song is paused around the seek, so the pictures start on the new base time.
    return [seek = FileSource::seekCommand(positionMs, rate)](GstElement* pipeline) {
        GstState state = GST_STATE_VOID_PENDING;
        gst_element_get_state(pipeline, &state, nullptr, 0);
        if (state != GST_STATE_PLAYING) {
            seek(pipeline);
            return;
        }
        gst_element_set_state(pipeline, GST_STATE_PAUSED);
        gst_element_get_state(pipeline, nullptr, nullptr, kSettleWait);
        seek(pipeline);
        gst_element_get_state(pipeline, nullptr, nullptr, kSettleWait);
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
    };
}

}  // namespace reelvista::playback

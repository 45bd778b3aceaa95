/*
 * Hands a local file to playbin as a URI and translates between the item's time, milliseconds from
 * 0, and the pipeline's, nanoseconds that may start higher. attach() watches for the demuxers that
 * cause such a start, settled() takes the offset from the first position after preroll,
 * positionMs() subtracts it and seekCommand() adds it back.
 */
#include "playback/FileSource.h"

#include <QFileInfo>
#include <QUrl>

#include "playback/core/GstHandles.h"
#include "playback/core/ItemFailureTexts.h"

namespace reelvista::playback {

namespace {

using namespace std::chrono_literals;

constexpr auto kPrerollBound = 10s;
using DemuxersPtr = std::shared_ptr<FileSource::Demuxers>;

bool hasFactoryName(GstElement* element, const char* wanted) {
    GstElementFactory* factory = gst_element_get_factory(element);
    return factory && g_str_equal(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), wanted);
}

std::optional<qint64> pipelinePosition(GstElement* pipeline) {
    gint64 position = 0;
    if (!gst_element_query_position(pipeline, GST_FORMAT_TIME, &position))
        return std::nullopt;
    return position;
}

}  // namespace

FileSource::FileSource(const SourceContext& context)
    : context_(context), tracks_(context.playbin, context.commands, [listener = &context.listener] {
          listener->streamChosen();
      }) {}

FileSource::~FileSource() {
    if (elementAdded_)
        g_signal_handler_disconnect(context_.playbin, elementAdded_);
}

bool FileSource::attach(const QString& path, QString*) {
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
    g_object_set(context_.playbin, "uri", uri.constData(), nullptr);
    // The handler holds a shared pointer of its own, so the flag outlives this object for a
    // callback still running on a streaming thread. The last lambda deletes that pointer when the
    // handler is gone.
    elementAdded_ = g_signal_connect_data(
        context_.playbin, "deep-element-added", G_CALLBACK(onElementAdded),
        new DemuxersPtr(demuxers_),
        [](gpointer data, GClosure*) { delete static_cast<DemuxersPtr*>(data); }, GConnectFlags(0));
    return true;
}

void FileSource::onElementAdded(GstBin*, GstBin*, GstElement* element, gpointer data) {
    // Demuxers whose timestamps start where the recording started rather than at 0.
    if (hasFactoryName(element, "mpegpsdemux") || hasFactoryName(element, "tsdemux"))
        (*static_cast<DemuxersPtr*>(data))->offsetTimestamps = true;
}

std::chrono::milliseconds FileSource::prerollBound() const {
    return kPrerollBound;
}

QString FileSource::prerollTimeoutText() const {
    return playback::prerollTimeoutText(kPrerollBound);
}

QString FileSource::stallText(qint64 positionMs) const {
    return standingStillText(positionMs);
}

void FileSource::settled(qint64 pipelinePosition) {
    // The first settling is the end of the render's preroll: the first timestamp.
    if (startKnown_)
        return;
    // Set even when no offset is taken, or the settling after a later seek would pass for the
    // start.
    startKnown_ = true;
    if (demuxers_->offsetTimestamps && pipelinePosition > 0)
        startOffset_ = pipelinePosition;
}

qint64 FileSource::durationMs() const {
    gint64 duration = 0;
    if (!gst_element_query_duration(context_.playbin, GST_FORMAT_TIME, &duration))
        return 0;
    // An unknown length comes as a negative number and becomes 0, which positionMs() takes as no
    // upper limit.
    return qMax<gint64>(0, duration) / GST_MSECOND;
}

std::optional<qint64> FileSource::positionMs() const {
    // With an offset of 500,000,000 ns, a pipeline position of 2,500,000,000 ns gives 2000 ms. A
    // position below the offset, or a failed query, gives 0.
    const qint64 position =
        qMax<qint64>(0, pipelinePosition(context_.playbin).value_or(0) - startOffset_);
    const qint64 duration = durationMs();
    const qint64 ms = position / GST_MSECOND;
    return duration > 0 ? qMin(ms, duration) : ms;
}

void FileSource::reportPosition(SourceListener& listener, qint64 positionMs) const {
    listener.itemPosition(positionMs, durationMs());
}

PipelineCommands::Command FileSource::seekCommand(std::optional<qint64> positionMs,
                                                  double rate) const {
    const std::optional<qint64> target =
        positionMs ? std::optional<qint64>(*positionMs * GST_MSECOND + startOffset_) : std::nullopt;
    // Without a target, the position is read when the command runs, so a change of rate goes on
    // from where the pipeline then stands; if that query fails, no seek is sent. Only values are
    // captured, so the command does not depend on this object.
    return [target, rate](GstElement* pipeline) {
        const std::optional<qint64> at = target ? target : pipelinePosition(pipeline);
        if (at)
            gst_element_seek(pipeline, rate, GST_FORMAT_TIME,
                             GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                             GST_SEEK_TYPE_SET, *at, GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE);
    };
}

}  // namespace reelvista::playback

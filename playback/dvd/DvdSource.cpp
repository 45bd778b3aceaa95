#include "playback/dvd/DvdSource.h"

#include <QFile>

#include "platform/LogCategories.h"
#include "playback/dvd/DvdRenderErrors.h"
#include "playback/dvd/DvdVolume.h"

namespace reelvista::playback::dvd {

namespace {

using namespace std::chrono_literals;

// A disc in a drive may take a while to spin up; a DVD that has not shown its first picture
// by then never will.
constexpr auto kPrerollBound = 20s;

void setDevice(GstElement*, GstElement* source, gpointer folder) {
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(source), "device"))
        g_object_set(source, "device", static_cast<const char*>(folder), nullptr);
}

}  // namespace

DvdSource::DvdSource(const SourceContext& context) : context_(context) {}

DvdSource::~DvdSource() {
    navigation_.reset();
    if (sourceSetup_)
        g_signal_handler_disconnect(context_.playbin, sourceSetup_);
}

bool DvdSource::attach(const QString& path, QString* error) {
    const QString folder = dvdFolderOf(path);
    std::optional<DvdVolume> volume = DvdVolume::read(folder);
    if (!volume) {
        qCDebug(lcGraph) << "no DVD in" << folder;
        *error = volumeInvalidText();
        return false;
    }
    SourceListener& listener = context_.listener;
    navigation_ = std::make_unique<GstDvdNavigation>(
        GstDvdNavigation::Context{context_.playbin, context_.bus, context_.commands,
                                  [&listener](int chapter) { listener.chapterStarted(chapter); },
                                  [&listener] { listener.flushing(); }},
        std::move(*volume));
    // The folder goes to the source as it is; a URI would have to escape it.
    g_object_set(context_.playbin, "uri", "dvd://", nullptr);
    sourceSetup_ = g_signal_connect_data(
        context_.playbin, "source-setup", G_CALLBACK(setDevice),
        g_strdup(QFile::encodeName(folder).constData()),
        [](gpointer data, GClosure*) { g_free(data); }, GConnectFlags(0));
    return true;
}

std::chrono::milliseconds DvdSource::prerollBound() const {
    return kPrerollBound;
}

QString DvdSource::renderErrorText(const GError& error) const {
    return error.domain == GST_CORE_ERROR && error.code == GST_CORE_ERROR_MISSING_PLUGIN
               ? decodersMissingText()
               : renderFailText();
}

QString DvdSource::prerollTimeoutText() const {
    return decodersMissingText();
}

QString DvdSource::stallText(qint64 positionMs) const {
    // The DVD source cannot decode some streams (MPEG-1 Layer II audio) and then stands
    // still without a word.
    qCDebug(lcGraph) << "DVD title stands still at" << positionMs << "ms";
    return decodersMissingText();
}

std::optional<qint64> DvdSource::positionMs() const {
    if (!navigation_ || !navigation_->inTitle())
        return std::nullopt;
    return navigation_->titlePositionMs();
}

qint64 DvdSource::durationMs() const {
    return navigation_ ? navigation_->titleLengthMs() : 0;
}

void DvdSource::reportPosition(SourceListener& listener, qint64 positionMs) const {
    listener.titlePosition(positionMs);
}

PipelineCommands::Command DvdSource::seekCommand(std::optional<qint64> positionMs,
                                                 double rate) const {
    // The title plays on from a time, about a second exact.
    return [positionMs, rate](GstElement* pipeline) {
        gint64 at = 0;
        if (positionMs)
            at = *positionMs * GST_MSECOND;
        else if (!gst_element_query_position(pipeline, GST_FORMAT_TIME, &at))
            return;
        gst_element_seek(pipeline, rate, GST_FORMAT_TIME,
                         GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                         GST_SEEK_TYPE_SET, at, GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE);
    };
}

}  // namespace reelvista::playback::dvd

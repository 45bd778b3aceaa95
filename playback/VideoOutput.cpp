#include "playback/VideoOutput.h"

#include <QGuiApplication>
#include <QMutex>

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <atomic>
#include <cmath>
#include <functional>

#include "playback/dvd/PictureMapping.h"

namespace reelvista::playback {

namespace {

using SamplePtr = GstMiniObjectPtr<GstSample>;

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr const char* kFrameCaps = "video/x-raw, format=(string)BGRx";
#else
constexpr const char* kFrameCaps = "video/x-raw, format=(string)xRGB";
#endif

// The mapping of a sample's picture that a QImage keeps while it uses the memory.
struct MappedFrame {
    SamplePtr sample;
    GstVideoFrame frame{};
};

void releaseMappedFrame(void* data) {
    auto* mapped = static_cast<MappedFrame*>(data);
    gst_video_frame_unmap(&mapped->frame);
    delete mapped;
}

VideoFrame frameOf(SamplePtr sample) {
    GstCaps* caps = gst_sample_get_caps(sample.get());
    GstBuffer* buffer = gst_sample_get_buffer(sample.get());
    GstVideoInfo info;
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps))
        return {};
    auto mapped = std::make_unique<MappedFrame>();
    if (!gst_video_frame_map(&mapped->frame, &info, buffer, GST_MAP_READ))
        return {};
    const GstVideoFrame& frame = mapped->frame;
    const auto* pixels = static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
    const int width = GST_VIDEO_FRAME_WIDTH(&frame);
    const int height = GST_VIDEO_FRAME_HEIGHT(&frame);
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
    mapped->sample = std::move(sample);
    VideoFrame result;
    result.parNumerator = qMax(1, GST_VIDEO_INFO_PAR_N(&info));
    result.parDenominator = qMax(1, GST_VIDEO_INFO_PAR_D(&info));
    // The image owns the mapping from here on and releases it with its last copy.
    result.image = QImage(pixels, width, height, stride, QImage::Format_RGB32, releaseMappedFrame,
                          mapped.release());
    return result;
}

ElementPtr makeElement(const char* factory) {
    return adoptFloating(gst_element_factory_make(factory, nullptr));
}

}  // namespace

VideoOutputKind videoOutputKindFor(const QString& platformName) {
    if (platformName == QLatin1String("xcb") || platformName.startsWith(QLatin1String("wayland")))
        return VideoOutputKind::Window;
    return VideoOutputKind::Discard;
}

QRect pictureRect(QSize area, QSize picture, int parNumerator, int parDenominator) {
    const QSizeF shown = dvd::shownPictureSize(area, picture, parNumerator, parDenominator);
    if (shown.isEmpty())
        return {};
    const int shownWidth = qMax(1, int(std::lround(shown.width())));
    const int shownHeight = qMax(1, int(std::lround(shown.height())));
    return QRect((area.width() - shownWidth) / 2, (area.height() - shownHeight) / 2, shownWidth,
                 shownHeight);
}

struct VideoOutput::Mailbox {
    QMutex lock;
    SamplePtr latest;
    bool announced = false;        // frameArrived() is on its way and not yet answered
    std::function<void()> notify;  // cleared when the output goes
    std::atomic<quint64> delivered{0};

    // Runs on a streaming thread.
    void deliver(GstSample* sample) {
        const QMutexLocker locker(&lock);
        latest.reset(sample);
        ++delivered;
        if (announced || !notify)
            return;
        announced = true;
        notify();
    }

    static GstFlowReturn onPreroll(GstAppSink* sink, gpointer data) {
        if (GstSample* sample = gst_app_sink_pull_preroll(sink))
            (*static_cast<std::shared_ptr<Mailbox>*>(data))->deliver(sample);
        return GST_FLOW_OK;
    }
    static GstFlowReturn onSample(GstAppSink* sink, gpointer data) {
        if (GstSample* sample = gst_app_sink_pull_sample(sink))
            (*static_cast<std::shared_ptr<Mailbox>*>(data))->deliver(sample);
        return GST_FLOW_OK;
    }
};

VideoOutput::VideoOutput(QObject* parent)
    : VideoOutput(videoOutputKindFor(QGuiApplication::platformName()), parent) {}

VideoOutput::VideoOutput(VideoOutputKind kind, QObject* parent)
    : QObject(parent), kind_(kind), mailbox_(std::make_shared<Mailbox>()) {
    mailbox_->notify = [this] {
        QMetaObject::invokeMethod(this, &VideoOutput::frameArrived, Qt::QueuedConnection);
    };
}

VideoOutput::~VideoOutput() {
    // A sink that outlives the output (a pipeline still being torn down) finds no one to
    // tell, and does not wait for anyone.
    const QMutexLocker locker(&mailbox_->lock);
    mailbox_->notify = nullptr;
}

ElementPtr VideoOutput::makeSink() {
    if (kind_ == VideoOutputKind::Discard) {
        ElementPtr sink = makeElement("fakesink");
        if (sink)
            g_object_set(sink.get(), "sync", TRUE, nullptr);  // keep real time without a display
        return sink;
    }
    ElementPtr sink = makeElement("appsink");
    if (!sink)
        return sink;
    {
        const QMutexLocker locker(&mailbox_->lock);
        mailbox_->latest.reset();  // the last picture of the previous item is not shown again
    }
    const CapsPtr caps(gst_caps_from_string(kFrameCaps));
    // One picture waits at most: a late window drops pictures rather than the sound waiting.
    g_object_set(sink.get(), "caps", caps.get(), "sync", TRUE, "qos", TRUE, "max-buffers", 1,
                 "drop", TRUE, "enable-last-sample", FALSE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_preroll = &Mailbox::onPreroll;
    callbacks.new_sample = &Mailbox::onSample;
    gst_app_sink_set_callbacks(
        GST_APP_SINK(sink.get()), &callbacks, new std::shared_ptr<Mailbox>(mailbox_),
        [](gpointer data) { delete static_cast<std::shared_ptr<Mailbox>*>(data); });
    return sink;
}

VideoFrame VideoOutput::takeFrame() {
    SamplePtr sample;
    {
        const QMutexLocker locker(&mailbox_->lock);
        mailbox_->announced = false;
        if (mailbox_->latest)
            sample.reset(gst_sample_ref(mailbox_->latest.get()));
    }
    return sample ? frameOf(std::move(sample)) : VideoFrame{};
}

quint64 VideoOutput::framesDelivered() const {
    return mailbox_->delivered.load();
}

}  // namespace reelvista::playback

#include "playback/VideoOutput.h"

#include <QGuiApplication>
#include <QMutex>

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>
#include <gst/video/videooverlay.h>

#include <atomic>
#include <functional>

namespace reelvista::playback {

namespace {

using SamplePtr = GstMiniObjectPtr<GstSample>;

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr const char* kFrameCaps = "video/x-raw, format=(string)BGRx";
#else
constexpr const char* kFrameCaps = "video/x-raw, format=(string)xRGB";
#endif

// The X11 sink that draws each picture into a window of ours through shared memory.
constexpr const char* kDrawingSink = "ximagesink";

// The pictures a sink has dropped as too late, rather than drawing them.
quint64 droppedBy(GstElement* sink) {
    GstStructure* raw = nullptr;
    g_object_get(sink, "stats", &raw, nullptr);
    if (!raw)
        return 0;
    guint64 dropped = 0;
    gst_structure_get_uint64(raw, "dropped", &dropped);
    gst_structure_free(raw);
    return dropped;
}

// videoscale's method that copies each pixel whole.
constexpr gint kNearestNeighbour = 0;

void sharpenScaler(GstElement* element) {
    GstElementFactory* factory = gst_element_get_factory(element);
    if (factory && (g_str_equal(GST_OBJECT_NAME(factory), "videoscale") ||
                    g_str_equal(GST_OBJECT_NAME(factory), "videoconvertscale")))
        g_object_set(element, "method", kNearestNeighbour, nullptr);
}

ElementPtr makeElement(const char* factory) {
    return adoptFloating(gst_element_factory_make(factory, nullptr));
}

// The caps that fix the size the sink is given; the format too, unless the sink draws into
// the window itself and takes the format of its screen.
CapsPtr scaledCaps(QSize size, bool anyFormat = false) {
    CapsPtr caps(anyFormat ? gst_caps_new_empty_simple("video/x-raw")
                           : gst_caps_from_string(kFrameCaps));
    if (!size.isEmpty())
        gst_caps_set_simple(caps.get(), "width", G_TYPE_INT, size.width(), "height", G_TYPE_INT,
                            size.height(), "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
    return caps;
}

}  // namespace

bool isSharpScaler(GstElement* scaler) {
    gint method = -1;
    g_object_get(scaler, "method", &method, nullptr);
    return method == kNearestNeighbour;
}

void scaleSharply(GstElement* playbin) {
    // The video sink's own scaler is there already; the player's converter in front of it
    // joins when the stream is linked.
    GstElement* raw = nullptr;
    g_object_get(playbin, "video-sink", &raw, nullptr);
    const ElementPtr sink(raw);
    if (sink && GST_IS_BIN(sink.get())) {
        const IteratorPtr elements(gst_bin_iterate_recurse(GST_BIN(sink.get())));
        gst_iterator_foreach(
            elements.get(),
            [](const GValue* value, gpointer) {
                sharpenScaler(GST_ELEMENT(g_value_get_object(value)));
            },
            nullptr);
    } else if (sink) {
        sharpenScaler(sink.get());
    }
    g_signal_connect(playbin, "deep-element-added",
                     G_CALLBACK(+[](GstBin*, GstBin*, GstElement* element, gpointer) {
                         sharpenScaler(element);
                     }),
                     nullptr);
}

VideoOutputKind videoOutputKindFor(const QString& platformName) {
    if (platformName == QLatin1String("xcb")) {
        const GstObjectPtr<GstElementFactory> drawing(gst_element_factory_find(kDrawingSink));
        return drawing ? VideoOutputKind::Overlay : VideoOutputKind::Window;
    }
    if (platformName.startsWith(QLatin1String("wayland")))
        return VideoOutputKind::Window;
    return VideoOutputKind::Discard;
}

bool scalesBeforeConverting(QSize source, QSize target) {
    return !source.isEmpty() && !target.isEmpty() && target.width() < source.width() &&
           target.height() < source.height() && 2 * target.width() > source.width() &&
           2 * target.height() > source.height();
}

struct VideoOutput::Mailbox {
    QMutex lock;
    SamplePtr latest;
    // The scaling of the current sink: the size and pixel aspect of the pictures it is given,
    // the area they are shown in, the filter that fixes the size it hands on and the one that
    // decides whether the pictures are scaled before they are converted.
    PictureShape source;
    QSize area;
    QSize scaled;
    ElementPtr sizeFilter;
    ElementPtr prescaleFilter;
    ElementPtr scaler;

    // Asks the filters for the size the picture takes in the area, when both are known.
    // Called with the lock held.
    void rescale() {
        QSize wanted;
        if (!area.isEmpty() && !source.size.isEmpty())
            wanted = pictureRect(area, source).size();
        if (wanted == scaled || !sizeFilter)
            return;
        scaled = wanted;
        // The filters ask upstream to negotiate again; the next picture comes at the new size.
        const CapsPtr prescaled(gst_caps_new_empty_simple("video/x-raw"));
        if (scalesBeforeConverting(source.size, wanted))
            gst_caps_set_simple(prescaled.get(), "width", G_TYPE_INT, wanted.width(), "height",
                                G_TYPE_INT, wanted.height(), "pixel-aspect-ratio",
                                GST_TYPE_FRACTION, 1, 1, nullptr);
        if (prescaleFilter)
            g_object_set(prescaleFilter.get(), "caps", prescaled.get(), nullptr);
        const CapsPtr caps = scaledCaps(wanted, drawing != nullptr);
        g_object_set(sizeFilter.get(), "caps", caps.get(), nullptr);
    }

    // Runs on a streaming thread: the pictures the sink is given change their format.
    void sourceFormat(const GstCaps* caps) {
        GstVideoInfo info;
        if (!gst_video_info_from_caps(&info, caps))
            return;
        const QSize size(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info));
        const QMutexLocker locker(&lock);
        // The player's own scaler, ahead of this sink, may answer the size asked for by doing
        // the scaling itself: that is the picture already in its place, not a new picture.
        if (!scaled.isEmpty() && size == scaled)
            return;
        source = {size, qMax(1, GST_VIDEO_INFO_PAR_N(&info)), qMax(1, GST_VIDEO_INFO_PAR_D(&info))};
        rescale();
    }

    static GstPadProbeReturn onSinkEvent(GstPad*, GstPadProbeInfo* info, gpointer data) {
        GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
            GstCaps* caps = nullptr;
            gst_event_parse_caps(event, &caps);
            (*static_cast<std::shared_ptr<Mailbox>*>(data))->sourceFormat(caps);
        }
        return GST_PAD_PROBE_OK;
    }
    // The sink that draws into the native window itself, while its pipeline lives; the
    // window it draws into; what the overlay sinks before it drew.
    ElementPtr drawing;
    quintptr windowHandle = 0;
    quint64 drawnBefore = 0;
    quint64 givenToDrawing = 0;  // pictures the current one was given, the paused one included
    PictureShape drawnShape;     // of the pictures the last one drew
    // Each sink's number, and whether the current one is yet to get its first picture; told
    // with the sink's number when it gets it.
    quint64 sinkNumber = 0;
    bool awaitingFirstPicture = false;
    std::function<void(quint64)> firstPicture;  // cleared when the output goes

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
    static GstPadProbeReturn onDrawnBuffer(GstPad* pad, GstPadProbeInfo*, gpointer data) {
        Mailbox& mailbox = **static_cast<std::shared_ptr<Mailbox>*>(data);
        ++mailbox.delivered;
        const QMutexLocker locker(&mailbox.lock);
        if (!mailbox.drawing || GST_PAD_PARENT(pad) != mailbox.drawing.get())
            return GST_PAD_PROBE_OK;  // a sink on its way out
        ++mailbox.givenToDrawing;
        if (mailbox.awaitingFirstPicture) {
            mailbox.awaitingFirstPicture = false;
            if (mailbox.firstPicture)
                mailbox.firstPicture(mailbox.sinkNumber);
        }
        return GST_PAD_PROBE_OK;
    }
    // The X11 sink offers its window's size first: a scaler ahead of the sink's filter (the
    // player's own) would stretch the picture to it before its place is known. Its answer is
    // widened to what it draws, its screen's format at any size, in square pixels.
    static GstPadProbeReturn onDrawingSinkQuery(GstPad*, GstPadProbeInfo* info, gpointer) {
        GstQuery* query = GST_PAD_PROBE_INFO_QUERY(info);
        if (GST_QUERY_TYPE(query) != GST_QUERY_CAPS)
            return GST_PAD_PROBE_OK;
        GstCaps* filter = nullptr;
        GstCaps* answered = nullptr;
        gst_query_parse_caps(query, &filter);
        gst_query_parse_caps_result(query, &answered);
        if (!answered)
            return GST_PAD_PROBE_OK;
        CapsPtr drawn(gst_caps_copy(answered));
        for (guint i = 0; i < gst_caps_get_size(drawn.get()); ++i)
            gst_structure_set(gst_caps_get_structure(drawn.get(), i), "width", GST_TYPE_INT_RANGE,
                              1, G_MAXINT, "height", GST_TYPE_INT_RANGE, 1, G_MAXINT,
                              "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
        drawn.reset(gst_caps_simplify(drawn.release()));
        if (filter)
            drawn.reset(gst_caps_intersect_full(filter, drawn.get(), GST_CAPS_INTERSECT_FIRST));
        gst_query_set_caps_result(query, drawn.get());
        return GST_PAD_PROBE_OK;
    }

    // The overlay sink lets go of the window; what it drew is counted. Lock held.
    void endDrawing() {
        if (!drawing)
            return;
        drawnBefore += drawnNow();
        drawnShape = source;
        drawing.reset();
    }
    // The last picture the sink that draws into the window was given. Lock held.
    SamplePtr lastDrawn() const {
        GstSample* last = nullptr;
        g_object_get(drawing.get(), "last-sample", &last, nullptr);
        return SamplePtr(last);
    }
    // What the current sink has drawn. Lock held.
    quint64 drawnNow() const {
        if (!drawing)
            return 0;
        const quint64 dropped = droppedBy(drawing.get());
        return givenToDrawing > dropped ? givenToDrawing - dropped : 0;
    }
};

VideoOutput::VideoOutput(QObject* parent)
    : VideoOutput(videoOutputKindFor(QGuiApplication::platformName()), parent) {}

VideoOutput::VideoOutput(VideoOutputKind kind, QObject* parent)
    : QObject(parent), kind_(kind), mailbox_(std::make_shared<Mailbox>()) {
    mailbox_->notify = [this] {
        QMetaObject::invokeMethod(this, &VideoOutput::frameArrived, Qt::QueuedConnection);
    };
    mailbox_->firstPicture = [this](quint64 sink) {
        QMetaObject::invokeMethod(
            this, [this, sink] { startDrawing(sink); }, Qt::QueuedConnection);
    };
}

void VideoOutput::startDrawing(quint64 sink) {
    {
        const QMutexLocker locker(&mailbox_->lock);
        if (sink != mailbox_->sinkNumber || !mailbox_->drawing)
            return;  // a sink that has gone since
    }
    if (!drawing_) {
        drawing_ = true;
        emit drawingChanged(true);
    }
}

VideoOutput::~VideoOutput() {
    // A sink that outlives the output (a pipeline still being torn down) finds no one to
    // tell, and does not wait for anyone.
    const QMutexLocker locker(&mailbox_->lock);
    mailbox_->notify = nullptr;
    mailbox_->firstPicture = nullptr;
}

ElementPtr VideoOutput::makeSink() {
    if (kind_ == VideoOutputKind::Discard) {
        ElementPtr sink = makeElement("fakesink");
        if (sink)
            g_object_set(sink.get(), "sync", TRUE, nullptr);  // keep real time without a display
        return sink;
    }
    // A picture made smaller, but by less than half, is cheapest scaled in its own planes
    // first and converted at its new size; any other is scaled and converted in one pass.
    ElementPtr prescale = makeElement("videoscale");
    ElementPtr prescaleFilter = makeElement("capsfilter");
    ElementPtr scale = makeElement("videoconvertscale");
    ElementPtr filter = makeElement("capsfilter");
    ElementPtr bin = adoptFloating(gst_bin_new("videooutput"));
    quintptr windowHandle = 0;
    {
        const QMutexLocker locker(&mailbox_->lock);
        windowHandle = mailbox_->windowHandle;
    }
    // Without a native window yet, an overlay sink would open a window of its own: the
    // pictures are handed to the window to paint instead.
    const bool draws = kind_ == VideoOutputKind::Overlay && windowHandle != 0;
    ElementPtr sink = draws ? makeDrawingSink(windowHandle) : makeHandingSink();
    if (!prescale || !prescaleFilter || !scale || !filter || !sink || !bin)
        return {};
    g_object_set(prescale.get(), "add-borders", FALSE, nullptr);
    // The colour planes are not smoothed on their way up to the picture's size: a third of the
    // converter's work, which the picture shows only when it is made larger, and then little
    // (the colour is smoothed with the rest as the picture is scaled).
    gst_util_set_object_arg(G_OBJECT(scale.get()), "chroma-mode", "none");
    g_object_set(scale.get(), "add-borders", FALSE, nullptr);

    gst_bin_add_many(GST_BIN(bin.get()), prescale.get(), prescaleFilter.get(), scale.get(),
                     filter.get(), sink.get(), nullptr);
    if (!gst_element_link_many(prescale.get(), prescaleFilter.get(), scale.get(), filter.get(),
                               sink.get(), nullptr))
        return {};
    const PadPtr input(gst_element_get_static_pad(prescale.get(), "sink"));
    GstPad* ghost = gst_ghost_pad_new("sink", input.get());
    gst_pad_add_probe(ghost, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &Mailbox::onSinkEvent,
                      new std::shared_ptr<Mailbox>(mailbox_),
                      [](gpointer data) { delete static_cast<std::shared_ptr<Mailbox>*>(data); });
    gst_element_add_pad(bin.get(), ghost);
    {
        const QMutexLocker locker(&mailbox_->lock);
        mailbox_->latest.reset();  // the last picture of the previous item is not shown again
        mailbox_->endDrawing();
        ++mailbox_->sinkNumber;
        mailbox_->awaitingFirstPicture = draws;
        mailbox_->givenToDrawing = 0;
        if (draws)
            mailbox_->drawing = newRef(sink.get());
        mailbox_->source.size = QSize();
        mailbox_->scaled = QSize();
        mailbox_->sizeFilter = std::move(filter);
        mailbox_->prescaleFilter = std::move(prescaleFilter);
        mailbox_->scaler = newRef(scale.get());
        const CapsPtr caps = scaledCaps({}, draws);
        g_object_set(mailbox_->sizeFilter.get(), "caps", caps.get(), nullptr);
    }
    // A sink that draws covers the window from its first picture on.
    if (drawing_) {
        drawing_ = false;
        emit drawingChanged(false);
    }
    return bin;
}

ElementPtr VideoOutput::makeHandingSink() {
    ElementPtr sink = makeElement("appsink");
    if (!sink)
        return {};
    // One picture waits at most: a late window drops pictures rather than the sound waiting.
    g_object_set(sink.get(), "sync", TRUE, "qos", TRUE, "max-buffers", 1, "drop", TRUE,
                 "enable-last-sample", FALSE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_preroll = &Mailbox::onPreroll;
    callbacks.new_sample = &Mailbox::onSample;
    gst_app_sink_set_callbacks(
        GST_APP_SINK(sink.get()), &callbacks, new std::shared_ptr<Mailbox>(mailbox_),
        [](gpointer data) { delete static_cast<std::shared_ptr<Mailbox>*>(data); });
    return sink;
}

ElementPtr VideoOutput::makeDrawingSink(quintptr windowHandle) {
    ElementPtr sink = makeElement(kDrawingSink);
    if (!sink)
        return {};
    // The window's own events stay with the toolkit (a second client may not take its
    // button presses); the window tells the sink when to draw again.
    g_object_set(sink.get(), "handle-events", FALSE, "pixel-aspect-ratio", "1/1", nullptr);
    gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(sink.get()), windowHandle);
    const PadPtr input(gst_element_get_static_pad(sink.get(), "sink"));
    gst_pad_add_probe(
        input.get(), GstPadProbeType(GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM | GST_PAD_PROBE_TYPE_PULL),
        &Mailbox::onDrawingSinkQuery, nullptr, nullptr);
    gst_pad_add_probe(input.get(), GST_PAD_PROBE_TYPE_BUFFER, &Mailbox::onDrawnBuffer,
                      new std::shared_ptr<Mailbox>(mailbox_),
                      [](gpointer data) { delete static_cast<std::shared_ptr<Mailbox>*>(data); });
    return sink;
}

void VideoOutput::setWindowHandle(quintptr handle) {
    ElementPtr drawing;
    {
        const QMutexLocker locker(&mailbox_->lock);
        mailbox_->windowHandle = handle;
        drawing = newRef(mailbox_->drawing.get());
    }
    if (drawing && handle)
        gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(drawing.get()), handle);
}

void VideoOutput::expose() {
    ElementPtr drawing;
    {
        const QMutexLocker locker(&mailbox_->lock);
        drawing = newRef(mailbox_->drawing.get());
    }
    if (drawing)
        gst_video_overlay_expose(GST_VIDEO_OVERLAY(drawing.get()));
}

void VideoOutput::releaseSink() {
    {
        const QMutexLocker locker(&mailbox_->lock);
        // The last picture stays, painted by the window, until the next item's sink.
        if (mailbox_->drawing)
            mailbox_->latest = mailbox_->lastDrawn();
        mailbox_->endDrawing();
    }
    if (drawing_) {
        drawing_ = false;
        emit drawingChanged(false);
    }
}

bool VideoOutput::drawsIntoWindow() const {
    const QMutexLocker locker(&mailbox_->lock);
    return mailbox_->drawing != nullptr;
}

quint64 VideoOutput::framesDrawn() const {
    const QMutexLocker locker(&mailbox_->lock);
    return mailbox_->drawnBefore + mailbox_->drawnNow();
}

PictureShape VideoOutput::drawnPictureShape() const {
    const QMutexLocker locker(&mailbox_->lock);
    return mailbox_->drawing ? mailbox_->source : mailbox_->drawnShape;
}

void VideoOutput::setShownArea(QSize area) {
    const QMutexLocker locker(&mailbox_->lock);
    if (area == mailbox_->area)
        return;
    mailbox_->area = area;
    mailbox_->rescale();
}

QSize VideoOutput::scaledSize() const {
    const QMutexLocker locker(&mailbox_->lock);
    return mailbox_->scaled;
}

VideoFrame VideoOutput::takeFrame() {
    SamplePtr sample;
    PictureShape picture;
    ElementPtr scaler;
    {
        const QMutexLocker locker(&mailbox_->lock);
        mailbox_->announced = false;
        if (mailbox_->drawing)
            sample = mailbox_->lastDrawn();
        else if (mailbox_->latest)
            sample.reset(gst_sample_ref(mailbox_->latest.get()));
        picture = mailbox_->source;
        scaler = newRef(mailbox_->scaler.get());
    }
    if (!sample)
        return {};
    VideoFrame frame = frameOf(std::move(sample));
    frame.sharp = scaler && isSharpScaler(scaler.get());
    frame.picture = picture.size.isEmpty()
                        ? PictureShape{frame.image.size(), frame.parNumerator, frame.parDenominator}
                        : picture;
    return frame;
}

quint64 VideoOutput::framesDelivered() const {
    return mailbox_->delivered.load();
}

}  // namespace reelvista::playback

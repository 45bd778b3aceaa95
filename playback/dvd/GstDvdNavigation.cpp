#include "playback/dvd/GstDvdNavigation.h"

#include <QMutex>
#include <QRegularExpression>

#include <gst/video/navigation.h>

#include "platform/LogCategories.h"
#include "playback/core/GstHandles.h"
#include "playback/dvd/DvdChildren.h"
#include "playback/dvd/PictureMapping.h"

namespace reelvista::playback::dvd {

namespace {

constexpr int kRewindStepMs = 125;
constexpr gint64 kRewindJump = GST_SECOND;
constexpr double kFastRate = 8.0;
const char* const kTitleMessage = "reelvista-dvd-title";

}  // namespace

struct GstDvdNavigation::TagProbe {
    QMutex lock;
    PadPtr pad;
    gulong probe = 0;
};

namespace {

using SharedProbe = std::shared_ptr<GstDvdNavigation::TagProbe>;

// The source names each title and chapter in a tag as it reaches it. The sinks post tags
// too, but theirs mix the last title with stream tags and come again later, so only the
// source's word counts; it goes to the bus for the interface thread.
GstPadProbeReturn onSourceTag(GstPad* pad, GstPadProbeInfo* info, gpointer) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_TAG)
        return GST_PAD_PROBE_OK;
    GstTagList* tags = nullptr;
    gst_event_parse_tag(event, &tags);
    gchar* title = nullptr;
    if (!tags || !gst_tag_list_get_string(tags, GST_TAG_TITLE, &title))
        return GST_PAD_PROBE_OK;
    if (GstElement* source = gst_pad_get_parent_element(pad)) {
        gst_element_post_message(
            source, gst_message_new_application(
                        GST_OBJECT(source),
                        gst_structure_new(kTitleMessage, "title", G_TYPE_STRING, title, nullptr)));
        gst_object_unref(source);
    }
    g_free(title);
    return GST_PAD_PROBE_OK;
}

// Pointer positions are in the disc's picture, so a pointer event goes straight to the stream
// that carries the picture, past the scalers between it and the video sink (which would take
// the position for one in their own, scaled picture). Other events go through the pipeline.
void sendUpstream(GstElement* pipeline, GstEvent* event) {
    if (GST_EVENT_TYPE(event) == GST_EVENT_NAVIGATION) {
        GstPad* rawPad = nullptr;
        g_signal_emit_by_name(pipeline, "get-video-pad", 0, &rawPad);
        const PadPtr videoPad(rawPad);
        if (videoPad) {
            gst_pad_push_event(videoPad.get(), event);
            return;
        }
    }
    gst_element_send_event(pipeline, event);
}

// The commands below run on the pipeline's worker, where they may wait on the DVD source.

// A flushing chapter seek, from the chapter that plays, within the title's chapters. The
// chapter format exists once the DVD source does; a registered format lies beyond the
// enumerators GstFormat declares, so it is never stored in a GstFormat variable.
void stepChapter(GstElement* pipeline, int step) {
    const int chapterFormat = gst_format_get_by_nick("chapter");
    if (chapterFormat == GST_FORMAT_UNDEFINED)
        return;
    const auto format = [chapterFormat] { return static_cast<GstFormat>(chapterFormat); };
    gint64 current = 0;
    gint64 count = 0;
    if (!gst_element_query_position(pipeline, format(), &current))
        return;
    const bool counted = gst_element_query_duration(pipeline, format(), &count) && count > 0;
    const gint64 target = current + step;
    if (target < 1 || (counted && target > count))
        return;
    gst_element_seek(pipeline, 1.0, format(), GST_SEEK_FLAG_FLUSH, GST_SEEK_TYPE_SET, target,
                     GST_SEEK_TYPE_NONE, -1);
}

// A flushing seek at a rate, from where the title stands less a step back.
void seekAtRate(GstElement* pipeline, double rate, GstSeekFlags flags, gint64 back) {
    gint64 position = 0;
    if (!gst_element_query_position(pipeline, GST_FORMAT_TIME, &position))
        return;
    gst_element_seek(pipeline, rate, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | flags),
                     GST_SEEK_TYPE_SET, qMax<gint64>(0, position - back), GST_SEEK_TYPE_NONE,
                     GST_CLOCK_TIME_NONE);
}

// The pixel of the picture under a point of the video window.
std::optional<QPoint> picturePoint(GstElement* playbin, QPoint windowPosition, QSize windowSize) {
    GstPad* rawPad = nullptr;
    g_signal_emit_by_name(playbin, "get-video-pad", 0, &rawPad);
    const PadPtr pad(rawPad);
    if (!pad)
        return std::nullopt;
    const CapsPtr caps(gst_pad_get_current_caps(pad.get()));
    if (!caps)
        return std::nullopt;
    const GstStructure* structure = gst_caps_get_structure(caps.get(), 0);
    int width = 0;
    int height = 0;
    int parN = 1;
    int parD = 1;
    gst_structure_get_int(structure, "width", &width);
    gst_structure_get_int(structure, "height", &height);
    gst_structure_get_fraction(structure, "pixel-aspect-ratio", &parN, &parD);
    return windowToPicture(windowPosition, windowSize, QSize(width, height), parN, parD);
}

}  // namespace

GstDvdNavigation::GstDvdNavigation(Context context, DvdVolume volume)
    : context_(std::move(context)),
      volume_(std::move(volume)),
      streams_(context_.playbin, context_.flushing),
      tagProbe_(std::make_shared<TagProbe>()) {
    rewind_.setInterval(kRewindStepMs);
    QObject::connect(&rewind_, &QTimer::timeout, [this] { rewindStep(); });
    elementAdded_ = g_signal_connect_data(
        context_.playbin, "deep-element-added", G_CALLBACK(onElementAdded),
        new SharedProbe(tagProbe_),
        [](gpointer data, GClosure*) { delete static_cast<SharedProbe*>(data); }, GConnectFlags(0));
    context_.bus.installMessageFilter(*this, GST_MESSAGE_APPLICATION | GST_MESSAGE_ELEMENT);
}

GstDvdNavigation::~GstDvdNavigation() {
    context_.bus.removeMessageFilter(*this);
    g_signal_handler_disconnect(context_.playbin, elementAdded_);
    const QMutexLocker lock(&tagProbe_->lock);
    if (tagProbe_->pad && tagProbe_->probe)
        gst_pad_remove_probe(tagProbe_->pad.get(), tagProbe_->probe);
}

void GstDvdNavigation::onElementAdded(GstBin*, GstBin*, GstElement* element, gpointer data) {
    if (!isDvdSource(element))
        return;
    // Off: the disc's own first-play program runs, with its menus, instead of the first
    // title at once.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), "fast-start"))
        g_object_set(element, "fast-start", FALSE, nullptr);
    PadPtr pad(gst_element_get_static_pad(element, "src"));
    if (!pad)
        return;
    TagProbe& probe = **static_cast<SharedProbe*>(data);
    const QMutexLocker lock(&probe.lock);
    probe.probe = gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, onSourceTag,
                                    nullptr, nullptr);
    probe.pad = std::move(pad);
}

bool GstDvdNavigation::processBusMessage(GstMessage* message) {
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_APPLICATION) {
        const GstStructure* structure = gst_message_get_structure(message);
        if (!structure || !gst_structure_has_name(structure, kTitleMessage))
            return false;
        titleTag(QString::fromUtf8(gst_structure_get_string(structure, "title")));
        return true;
    }
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT &&
        gst_navigation_message_get_type(message) == GST_NAVIGATION_MESSAGE_MOUSE_OVER) {
        gboolean active = FALSE;
        gst_navigation_message_parse_mouse_over(message, &active);
        pointerOverButton_ = active;
        return true;
    }
    return false;
}

void GstDvdNavigation::titleTag(const QString& text) {
    static const QRegularExpression titleChapter(QStringLiteral(R"(^Title (\d+), Chapter (\d+)$)"));
    const QRegularExpressionMatch match = titleChapter.match(text);
    if (match.hasMatch()) {
        const int title = match.captured(1).toInt();
        const int chapter = match.captured(2).toInt();
        if (title == title_ && chapter == chapter_)
            return;
        title_ = title;
        chapter_ = chapter;
        menuAnnounced_ = false;
        qCDebug(lcGraph) << "DVD title" << title << "chapter" << chapter;
        context_.chapterStarted(chapter);
    } else if (text == QLatin1String("DVD Menu")) {
        title_ = 0;
        chapter_ = 0;
        pointerOverButton_ = false;
        if (menuAnnounced_)
            return;
        menuAnnounced_ = true;
        rewind_.stop();
        qCDebug(lcGraph) << "DVD menu";
        context_.chapterStarted(0);
    }
}

qint64 GstDvdNavigation::titlePositionMs() const {
    // The pipeline answers at once only while its worker is idle; otherwise the last answer.
    gint64 position = 0;
    if (!inTitle())
        return 0;
    if (context_.commands.idle() &&
        gst_element_query_position(context_.playbin, GST_FORMAT_TIME, &position))
        lastPositionMs_ = qMax<gint64>(0, position) / GST_MSECOND;
    return lastPositionMs_;
}

qint64 GstDvdNavigation::titleLengthMs() const {
    gint64 duration = 0;
    if (!inTitle())
        return 0;
    if (context_.commands.idle() &&
        gst_element_query_duration(context_.playbin, GST_FORMAT_TIME, &duration))
        lastLengthMs_ = qMax<gint64>(0, duration) / GST_MSECOND;
    return lastLengthMs_;
}

bool GstDvdNavigation::showRootMenu() {
    rewind_.stop();
    rate_ = 1.0;
    // The DVD source answers events under the lock its reading thread holds, which a disc
    // in a drive may keep for seconds: they go through the pipeline's command worker, which
    // also reads there where the title stands.
    context_.commands.sendEvent(
        gst_navigation_event_new_command(GST_NAVIGATION_COMMAND_DVD_ROOT_MENU));
    return true;
}

bool GstDvdNavigation::seekChapter(int step) {
    // Only a title has chapters.
    if (!inTitle())
        return false;
    rewind_.stop();
    rate_ = 1.0;
    context_.commands.post([step](GstElement* pipeline) { stepChapter(pipeline, step); });
    context_.flushing();
    return true;
}

bool GstDvdNavigation::nextChapter() {
    return seekChapter(1);
}

bool GstDvdNavigation::previousChapter() {
    return seekChapter(-1);
}

void GstDvdNavigation::seekFromHere(double rate, GstSeekFlags flags, gint64 back) {
    context_.commands.post(
        [rate, flags, back](GstElement* pipeline) { seekAtRate(pipeline, rate, flags, back); });
    context_.flushing();
}

bool GstDvdNavigation::fastForward() {
    if (!inTitle())
        return false;
    rewind_.stop();
    if (rate_ == kFastRate)
        return true;
    seekFromHere(kFastRate, GST_SEEK_FLAG_NONE, 0);
    rate_ = kFastRate;
    return true;
}

bool GstDvdNavigation::fastBackward() {
    // Playing backwards is broken in the DVD source: jumps back from key frame to key frame
    // make the same speed.
    if (!inTitle())
        return false;
    if (rate_ != 1.0)
        normalSpeed();
    rewind_.start();
    return true;
}

void GstDvdNavigation::rewindStep() {
    if (!inTitle()) {
        rewind_.stop();
        return;
    }
    seekFromHere(1.0, GST_SEEK_FLAG_KEY_UNIT, kRewindJump);
}

bool GstDvdNavigation::normalSpeed() {
    rewind_.stop();
    if (rate_ == 1.0)
        return true;
    rate_ = 1.0;
    if (!inTitle())
        return false;
    seekFromHere(1.0, GST_SEEK_FLAG_NONE, 0);
    return true;
}

void GstDvdNavigation::pointerMoved(QPoint windowPosition, QSize windowSize) {
    context_.commands.post([windowPosition, windowSize](GstElement* pipeline) {
        if (const auto at = picturePoint(pipeline, windowPosition, windowSize))
            sendUpstream(pipeline, gst_navigation_event_new_mouse_move(
                                       at->x(), at->y(), GST_NAVIGATION_MODIFIER_NONE));
    });
}

void GstDvdNavigation::pointerClicked(QPoint windowPosition, QSize windowSize) {
    context_.commands.post([windowPosition, windowSize](GstElement* pipeline) {
        const auto at = picturePoint(pipeline, windowPosition, windowSize);
        if (!at)
            return;
        sendUpstream(pipeline, gst_navigation_event_new_mouse_button_press(
                                   1, at->x(), at->y(), GST_NAVIGATION_MODIFIER_NONE));
        sendUpstream(pipeline, gst_navigation_event_new_mouse_button_release(
                                   1, at->x(), at->y(), GST_NAVIGATION_MODIFIER_NONE));
    });
}

QList<DvdStreamInfo> GstDvdNavigation::audioStreams() const {
    return streams_.audioStreams(volume_, volume_.titleSetOf(title_));
}

QList<DvdStreamInfo> GstDvdNavigation::subtitleStreams() const {
    return streams_.subtitleStreams();
}

int GstDvdNavigation::currentAudio() const {
    return streams_.currentAudio();
}

int GstDvdNavigation::currentSubtitle() const {
    return streams_.currentSubtitle();
}

bool GstDvdNavigation::subtitlesOn() const {
    return streams_.subtitlesOn();
}

bool GstDvdNavigation::selectAudio(int index) {
    return streams_.selectAudio(index);
}

bool GstDvdNavigation::selectSubtitle(int index) {
    return streams_.selectSubtitle(index);
}

bool GstDvdNavigation::setSubtitlesOn(bool on) {
    return streams_.setSubtitlesOn(on);
}

}  // namespace reelvista::playback::dvd

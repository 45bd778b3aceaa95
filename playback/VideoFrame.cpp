#include "playback/VideoFrame.h"

#include <gst/video/video.h>

#include <cmath>
#include <memory>

#include "playback/dvd/PictureMapping.h"

namespace reelvista::playback {

namespace {

using SamplePtr = GstMiniObjectPtr<GstSample>;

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

// The image format that reads a picture of the sinks' formats in place; invalid for others.
// The handing sink's pictures are 32-bit RGB; the X11 sink's are the X server's own format,
// which is 16-bit RGB on a 16-bit screen.
QImage::Format imageFormatOf(GstVideoFormat format) {
    switch (format) {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        case GST_VIDEO_FORMAT_BGRx:
#else
        case GST_VIDEO_FORMAT_xRGB:
#endif
            return QImage::Format_RGB32;
        case GST_VIDEO_FORMAT_RGB16:
            return QImage::Format_RGB16;
        default:
            return QImage::Format_Invalid;
    }
}

}  // namespace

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
    const QImage::Format format = imageFormatOf(GST_VIDEO_FRAME_FORMAT(&frame));
    if (format == QImage::Format_Invalid) {
        gst_video_frame_unmap(&mapped->frame);
        return {};
    }
    const auto* pixels = static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
    const int width = GST_VIDEO_FRAME_WIDTH(&frame);
    const int height = GST_VIDEO_FRAME_HEIGHT(&frame);
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
    mapped->sample = std::move(sample);
    VideoFrame result;
    result.parNumerator = qMax(1, GST_VIDEO_INFO_PAR_N(&info));
    result.parDenominator = qMax(1, GST_VIDEO_INFO_PAR_D(&info));
    // The image owns the mapping from here on and releases it with its last copy.
    result.image =
        QImage(pixels, width, height, stride, format, releaseMappedFrame, mapped.release());
    return result;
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

QRect pictureRect(QSize area, const PictureShape& picture) {
    return pictureRect(area, picture.size, picture.parNumerator, picture.parDenominator);
}

}  // namespace reelvista::playback

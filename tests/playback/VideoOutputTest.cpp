// The pictures of the real graph painted by the video window, and the place they are painted
// at, which the DVD pointer mapping must agree with.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gst/video/video.h>

#include <ostream>

#include "playback/GstMediaGraph.h"
#include "playback/VideoOutput.h"
#include "playback/VideoWindow.h"
#include "playback/dvd/PictureMapping.h"
#include "tests/support/MediaSinks.h"
#include "tests/support/RenderSupport.h"
#include "tests/support/TestSupport.h"

using namespace reelvista::playback;
using reelvista::test::waitUntil;
using namespace std::chrono_literals;

namespace {

struct PlaceCase {
    QSize area;
    QSize picture;
    int parN;
    int parD;
    QRect expected;
};

void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << c.picture.width() << "x" << c.picture.height() << "_par" << c.parN << "_" << c.parD
         << "_in_" << c.area.width() << "x" << c.area.height();
}

class PictureRectTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PictureRectTest, KeepsTheDisplayAspectCentred) {
    const PlaceCase& c = GetParam();
    EXPECT_EQ(pictureRect(c.area, c.picture, c.parN, c.parD), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureRectTest,
    ::testing::Values(
        // 4:3 in a wide area: bars left and right; in a tall one: above and below.
        PlaceCase{{400, 200}, {160, 120}, 1, 1, {66, 0, 267, 200}},
        PlaceCase{{400, 400}, {160, 120}, 1, 1, {0, 50, 400, 300}},
        // PAL DVD pictures: 4:3 and 16:9 by their pixel aspect.
        PlaceCase{{1024, 768}, {720, 576}, 16, 15, {0, 0, 1024, 768}},
        PlaceCase{{1280, 720}, {720, 576}, 64, 45, {0, 0, 1280, 720}},
        PlaceCase{{1280, 1024}, {720, 576}, 64, 45, {0, 152, 1280, 720}},
        // Nothing to place.
        PlaceCase{{0, 0}, {160, 120}, 1, 1, {}}, PlaceCase{{400, 200}, {0, 0}, 1, 1, {}},
        PlaceCase{{400, 200}, {160, 120}, 0, 1, {}}));

// The pointer over a DVD menu lands on the picture pixel painted under it, in the window and
// in full screen alike.
TEST(PictureRect, AgreesWithThePointerMapping) {
    const QSize picture(720, 576);
    for (const QSize area : {QSize(440, 480), QSize(1280, 720), QSize(1024, 768)}) {
        for (const auto& [parN, parD] : {std::pair{16, 15}, std::pair{64, 45}}) {
            const QRect shown = pictureRect(area, picture, parN, parD);
            using reelvista::playback::dvd::windowToPicture;
            // Painted edges are whole pixels, the mapping's are not: within a window pixel.
            const double tolerance = 1.0 + std::max(double(picture.width()) / shown.width(),
                                                    double(picture.height()) / shown.height());
            for (const QPoint at : {shown.topLeft() + QPoint(1, 1), shown.center(),
                                    shown.bottomRight() - QPoint(1, 1)}) {
                const auto mapped = windowToPicture(at, area, picture, parN, parD);
                ASSERT_TRUE(mapped) << area.width() << "x" << area.height();
                const QPointF painted = QPointF(at - shown.topLeft()) +
                                        QPointF(0.5, 0.5);  // the middle of the window pixel
                EXPECT_NEAR(mapped->x(), painted.x() * picture.width() / shown.width(), tolerance);
                EXPECT_NEAR(mapped->y(), painted.y() * picture.height() / shown.height(),
                            tolerance);
            }
            if (shown.left() > 1) {
                EXPECT_FALSE(
                    windowToPicture(shown.topLeft() - QPoint(2, 0), area, picture, parN, parD));
            }
        }
    }
}

TEST(VideoOutputKind, FollowsTheSession) {
    // X11's sink draws into a window of ours (gstreamer1.0-x, which the install script brings).
    EXPECT_EQ(videoOutputKindFor(QStringLiteral("xcb")), VideoOutputKind::Overlay);
    EXPECT_EQ(videoOutputKindFor(QStringLiteral("wayland")), VideoOutputKind::Window);
    EXPECT_EQ(videoOutputKindFor(QStringLiteral("wayland-egl")), VideoOutputKind::Window);
    EXPECT_EQ(videoOutputKindFor(QStringLiteral("offscreen")), VideoOutputKind::Discard);
    EXPECT_EQ(videoOutputKindFor(QStringLiteral("minimal")), VideoOutputKind::Discard);
}

// The real graph with the window's sink: pictures are painted where they belong, go on
// while the window is full screen, and the bars stay black.
TEST(VideoOutput, GraphPicturesArePaintedInTheWindowAndInFullScreen) {
    VideoOutput output(VideoOutputKind::Window);
    GstMediaGraph graph(
        GraphSinks{[&] { return output.makeSink(); }, reelvista::test::timedFakeSink});
    QWidget home;
    auto* layout = new QVBoxLayout(&home);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* video = new VideoWindow(&home);
    layout->addWidget(video);
    video->setFrameSource(&output);
    home.resize(400, 200);
    home.show();

    ASSERT_TRUE(reelvista::test::renderAndWait(graph, reelvista::test::existingFixture("mkv3.mkv")))
        << graph.errorText().toStdString();
    ASSERT_TRUE(graph.play());
    ASSERT_TRUE(waitUntil([&] { return video->paintedFrames() >= 10; }, 10s))
        << video->paintedFrames() << " painted of " << output.framesDelivered();
    EXPECT_EQ(video->lastPictureRect(), QRect(66, 0, 267, 200));
    // The pipeline scales the pictures to their place; the window only copies them.
    EXPECT_EQ(output.scaledSize(), QSize(267, 200));
    EXPECT_EQ(output.takeFrame().image.size(), QSize(267, 200));
    const QImage shown = video->grab().toImage();
    EXPECT_EQ(shown.pixelColor(10, 100), QColor(Qt::black));
    EXPECT_NE(shown.pixelColor(200, 40), QColor(Qt::black));

    video->setFullScreenVideo(true);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const quint64 before = video->paintedFrames();
    ASSERT_TRUE(waitUntil([&] { return video->paintedFrames() >= before + 10; }, 10s));
    EXPECT_EQ(video->lastPictureRect(), pictureRect(screen, QSize(160, 120)));
    EXPECT_EQ(output.takeFrame().image.size(), pictureRect(screen, QSize(160, 120)).size());
    video->setFullScreenVideo(false);
    graph.setActive(false);
}

TEST(VideoOutputScaling, PlanesAreScaledFirstOnlyForAPictureMadeSmallerByLessThanHalf) {
    const struct {
        QSize source;
        QSize target;
        bool first;
    } cases[] = {
        {{1920, 1080}, {1280, 720}, true},
        {{1920, 1080}, {1919, 1079}, true},
        {{1920, 1080}, {960, 540}, false},
        {{1920, 1080}, {569, 320}, false},
        {{1920, 1080}, {1920, 1080}, false},
        {{1920, 1080}, {2560, 1440}, false},
        {{1920, 1080}, {1280, 1080}, false},  // narrower only: bars above and below
        {{720, 576}, {700, 394}, true},
        {{}, {100, 100}, false},
        {{100, 100}, {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scalesBeforeConverting(c.source, c.target), c.first)
            << c.source.width() << "x" << c.source.height() << " to " << c.target.width() << "x"
            << c.target.height();
}

// The size of the pictures that leave the sink's first scaler.
QSize prescaledSize(GstElement* sinkBin) {
    QSize size;
    const reelvista::IteratorPtr elements(gst_bin_iterate_elements(GST_BIN(sinkBin)));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(elements.get(), &item) == GST_ITERATOR_OK) {
        auto* element = GST_ELEMENT(g_value_get_object(&item));
        if (g_str_equal(GST_OBJECT_NAME(gst_element_get_factory(element)), "videoscale")) {
            const reelvista::PadPtr output(gst_element_get_static_pad(element, "src"));
            const reelvista::CapsPtr caps(gst_pad_get_current_caps(output.get()));
            GstVideoInfo info;
            if (caps && gst_video_info_from_caps(&info, caps.get()))
                size = QSize(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info));
        }
        g_value_reset(&item);
    }
    g_value_unset(&item);
    return size;
}

// Colour bars in I420, the decoders' usual format, shown at each kind of size: the picture
// comes at its place's size with its colours, whichever element scaled it.
TEST(VideoOutputScaling, BarsKeepTheirColoursAtEverySize) {
    const QSize source(320, 240);
    const struct {
        QSize area;
        bool prescaled;
    } cases[] = {{{240, 180}, true}, {{120, 90}, false}, {{320, 240}, false}, {{640, 480}, false}};
    // The seven bars of the top two thirds at full strength.
    const QColor bars[] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                           {255, 0, 255},   {255, 0, 0},   {0, 0, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.area.width() << "x" << c.area.height());
        VideoOutput output(VideoOutputKind::Window);
        output.setShownArea(c.area);
        reelvista::ElementPtr pipeline = reelvista::adoptFloating(gst_parse_launch(
            "videotestsrc pattern=smpte num-buffers=5 ! "
            "video/x-raw,format=I420,width=320,height=240,framerate=25/1 ! identity name=end",
            nullptr));
        ASSERT_TRUE(pipeline);
        reelvista::ElementPtr sink = output.makeSink();
        ASSERT_TRUE(sink);
        GstElement* sinkBin = sink.get();
        gst_bin_add(GST_BIN(pipeline.get()), sink.release());
        const reelvista::ElementPtr end(gst_bin_get_by_name(GST_BIN(pipeline.get()), "end"));
        ASSERT_TRUE(gst_element_link(end.get(), sinkBin));
        ASSERT_NE(gst_element_set_state(pipeline.get(), GST_STATE_PAUSED),
                  GST_STATE_CHANGE_FAILURE);
        ASSERT_EQ(gst_element_get_state(pipeline.get(), nullptr, nullptr, 10 * GST_SECOND),
                  GST_STATE_CHANGE_SUCCESS);
        const VideoFrame frame = output.takeFrame();
        ASSERT_FALSE(frame.isNull());
        EXPECT_EQ(frame.image.size(), c.area);
        EXPECT_EQ(frame.picture.size, source);
        EXPECT_EQ(prescaledSize(sinkBin), c.prescaled ? c.area : source);
        for (int bar = 0; bar < 7; ++bar) {
            const QColor seen = frame.image.pixelColor((2 * bar + 1) * frame.image.width() / 14,
                                                       frame.image.height() / 3);
            const QColor& wanted = bars[bar];
            EXPECT_NEAR(seen.red(), wanted.red(), 16) << "bar " << bar;
            EXPECT_NEAR(seen.green(), wanted.green(), 16) << "bar " << bar;
            EXPECT_NEAR(seen.blue(), wanted.blue(), 16) << "bar " << bar;
        }
        gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    }
}

// Before the video window has a native window for it, the X11 sink would open a window of
// its own: the pictures go to the window to paint instead.
TEST(VideoOutput, AnOverlayWithoutANativeWindowHandsItsPicturesOver) {
    VideoOutput output(VideoOutputKind::Overlay);
    reelvista::ElementPtr sink = output.makeSink();
    ASSERT_TRUE(sink);
    bool handsOver = false;
    bool draws = false;
    const reelvista::IteratorPtr elements(gst_bin_iterate_elements(GST_BIN(sink.get())));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(elements.get(), &item) == GST_ITERATOR_OK) {
        const char* factory =
            GST_OBJECT_NAME(gst_element_get_factory(GST_ELEMENT(g_value_get_object(&item))));
        handsOver |= g_str_equal(factory, "appsink");
        draws |= g_str_equal(factory, "ximagesink");
        g_value_reset(&item);
    }
    g_value_unset(&item);
    EXPECT_TRUE(handsOver);
    EXPECT_FALSE(draws);
    EXPECT_FALSE(output.drawsIntoWindow());
}

TEST(VideoOutput, WithoutAWindowSystemPicturesAreDroppedInRealTime) {
    VideoOutput output(VideoOutputKind::Discard);
    reelvista::ElementPtr sink = output.makeSink();
    ASSERT_TRUE(sink);
    EXPECT_STREQ(GST_OBJECT_NAME(gst_element_get_factory(sink.get())), "fakesink");
    gboolean sync = FALSE;
    g_object_get(sink.get(), "sync", &sync, nullptr);
    EXPECT_TRUE(sync);
}

}  // namespace

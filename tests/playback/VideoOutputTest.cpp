// The pictures of the real graph painted by the video window, and the place they are painted
// at, which the DVD pointer mapping must agree with.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QVBoxLayout>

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
    EXPECT_EQ(videoOutputKindFor(QStringLiteral("xcb")), VideoOutputKind::Window);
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

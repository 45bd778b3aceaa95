// Karaoke songs from the play list of the real main window: an MP3+G song and an LRC song play
// one after the other with their pictures, are paused and sought with the window's own
// controls, and play their sound through the channel balancer.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QSlider>
#include <QTest>

#include "app/LibraryPane.h"
#include "app/Player.h"
#include "app/StatusPanels.h"
#include "app/TForm_Main.h"
#include "library/TDM.h"
#include "platform/InstanceChannel.h"
#include "playback/GstMediaGraph.h"
#include "playback/karaoke/LyricsPainter.h"
#include "tests/karaoke/KaraokeSongs.h"
#include "tests/support/TestSupport.h"

using reelvista::app::LibraryPane;
using reelvista::app::Player;
using reelvista::app::StatusPanels;
using reelvista::test::existingFixture;
using reelvista::test::SongFolder;
using reelvista::test::waitUntil;

namespace {

class KaraokeWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(libraryFolder_.isValid());
        ASSERT_TRUE(songs_.isValid());
        window_.setLibraryFolder(libraryFolder_.path() + "/");
        window_.setCommandLine({QStringLiteral("reelvista")});
        window_.show();
        ASSERT_TRUE(waitUntil([&] { return window_.isVisible(); }));
        QApplication::setActiveWindow(&window_);
        player_ = window_.findChild<Player*>();
        graph_ = window_.findChild<reelvista::playback::GstMediaGraph*>("MsPlayer1");
        ASSERT_TRUE(player_ && graph_);
        player_->setWaits({0, 0});
    }
    void TearDown() override { window_.findChild<QAction*>("MMStop")->trigger(); }

    QString status(int panel) { return window_.findChild<StatusPanels*>()->text(panel); }
    QString title() { return window_.findChild<QLabel*>("Lab_Name2")->text(); }

    // The picture the pipeline shows now, as 32-bit RGB.
    QImage shownPicture() {
        GstElement* pipeline = graph_->pipeline();
        if (!pipeline)
            return {};
        const reelvista::CapsPtr caps(gst_caps_from_string("video/x-raw, format=BGRx"));
        GstSample* raw = nullptr;
        g_signal_emit_by_name(pipeline, "convert-sample", caps.get(), &raw);
        if (!raw)
            return {};
        const reelvista::GstMiniObjectPtr<GstSample> sample(raw);
        GstStructure* format = gst_caps_get_structure(gst_sample_get_caps(raw), 0);
        int width = 0;
        int height = 0;
        gst_structure_get_int(format, "width", &width);
        gst_structure_get_int(format, "height", &height);
        const reelvista::BufferMapping mapping(gst_sample_get_buffer(raw), GST_MAP_READ);
        if (!mapping || width <= 0 || height <= 0)
            return {};
        const auto* bytes = reinterpret_cast<const uchar*>(mapping.bytes().data());
        return QImage(bytes, width, height, width * 4, QImage::Format_RGB32).copy();
    }

    // Pauses with the play button and seeks with a click on the position bar at the share of
    // the song; the picture the pipeline shows there. The position is known before the new
    // picture has arrived, and a picture decoded before the pause may still arrive, so the
    // picture is taken once it is what the caller expects, or when the wait runs out.
    template <typename Expected>
    QImage pictureAfterClickAt(double share, Expected expected) {
        QTest::mouseClick(window_.findChild<QWidget*>("Btn_Play"), Qt::LeftButton);
        if (!waitUntil([&] { return status(0) == QStringLiteral("暂停"); }))
            return {};
        auto* bar = window_.findChild<QSlider*>("TrackBar_Main");
        const QPoint at(int(share * bar->width()), bar->height() / 2);
        const qint64 before = graph_->positionMs();
        QTest::mousePress(bar, Qt::LeftButton, {}, at);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, at);
        if (!waitUntil(
                [&] { return graph_->pendingCommands() == 0 && graph_->positionMs() != before; }))
            return {};
        QImage picture;
        waitUntil([&] {
            picture = shownPicture();
            return !picture.isNull() && expected(picture);
        });
        return picture;
    }

    QTemporaryDir libraryFolder_;
    SongFolder songs_;
    TDM dm_;
    reelvista::platform::InstanceChannel channel_{QStringLiteral("ReelvistaKaraokeWindowTest")};
    TForm_Main window_{dm_, &channel_};
    Player* player_ = nullptr;
    reelvista::playback::GstMediaGraph* graph_ = nullptr;
};

bool balancerIn(GstElement* pipeline) {
    const reelvista::ElementPtr balancer(gst_bin_get_by_name(GST_BIN(pipeline), "Bal_KTV1"));
    return balancer != nullptr;
}

TEST_F(KaraokeWindow, SongsOfThePlayListPlayWithTheirPictures) {
    const QString sound = existingFixture("karaoke_lr.mp3");
    songs_.copy(sound, QStringLiteral("graphics.mp3"));
    const QString graphics =
        songs_.write(QStringLiteral("graphics.cdg"), reelvista::test::cdgTestSong());
    songs_.copy(sound, QStringLiteral("lyrics.mp3"));
    const QString lyrics =
        songs_.write(QStringLiteral("lyrics.lrc"), reelvista::test::lrcTestLyrics().toUtf8());
    auto& pane = *window_.findChild<LibraryPane*>();
    pane.ADDtoList(graphics, true);
    pane.ADDtoList(lyrics, true);
    window_.findChild<QAction*>("MMPlay")->trigger();

    // The MP3+G song: named after its file, its sound examined for the sound items, heard
    // through the balancer, its time shown; sought while paused, it shows the blue tile that
    // comes at 1.5 s and scrolls at 2 s.
    ASSERT_TRUE(waitUntil([&] {
        return title() == QStringLiteral("graphics") && player_->state() == Player::State::Playing;
    }));
    EXPECT_EQ(status(0), QStringLiteral("正在播放"));
    EXPECT_EQ(window_.findChild<QAction*>("MenuStream1")->text(),
              QStringLiteral("#1: MPEG-1 Audio layer 3 44100Hz 2ch 128 kb/s"));
    EXPECT_TRUE(balancerIn(graph_->pipeline()));
    ASSERT_TRUE(waitUntil([&] { return status(3) == QStringLiteral("0:00:01 / 0:00:08"); }));
    const QImage tiled = pictureAfterClickAt(1.75 / 8, [](const QImage& picture) {
        return picture.size() == QSize(300, 216) &&
               (picture.pixel(62, 65) | 0xFF000000) == 0xFF0000FFu;
    });
    ASSERT_EQ(tiled.size(), QSize(300, 216));
    EXPECT_EQ(tiled.pixel(62, 65) | 0xFF000000, 0xFF0000FFu);
    EXPECT_EQ(tiled.pixel(150, 100) | 0xFF000000, 0xFF00FF00u);
    EXPECT_EQ(status(3), QStringLiteral("0:00:01 / 0:00:08"));

    // On to the LRC song: the first line is being sung at 1.75 s.
    QTest::mouseClick(window_.findChild<QWidget*>("Btn_Play"), Qt::LeftButton);
    player_->Playend();
    ASSERT_TRUE(waitUntil([&] {
        return title() == QStringLiteral("lyrics") && player_->state() == Player::State::Playing;
    }));
    EXPECT_TRUE(balancerIn(graph_->pipeline()));
    const auto partlySung = [](const QImage& picture) {
        const QRect band = reelvista::karaoke::LyricsPainter::currentLineBand(picture.size());
        int sungPixels = 0;
        int unsungPixels = 0;
        for (int y = band.top(); y <= band.bottom(); ++y) {
            for (int x = band.left(); x <= band.right(); ++x) {
                const QRgb pixel = picture.pixel(x, y);
                sungPixels += qBlue(pixel) - qRed(pixel) > 60;
                unsungPixels += qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) > 200;
            }
        }
        return sungPixels > 100 && unsungPixels > 100;
    };
    const QImage sung = pictureAfterClickAt(1.75 / 8, partlySung);
    ASSERT_EQ(sung.size(), QSize(1280, 720));
    EXPECT_TRUE(partlySung(sung)) << "the current line is not partly sung";
}

}  // namespace

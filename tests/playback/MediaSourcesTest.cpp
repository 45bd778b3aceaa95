// Each kind's source, made by the source table and attached to a real playbin: how it
// reaches the pipeline, what it offers, its bounds and the words of its failures.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <ostream>

#include "playback/MediaSources.h"
#include "playback/core/BusObserver.h"
#include "playback/core/ItemFailureTexts.h"
#include "playback/dvd/DvdRenderErrors.h"
#include "tests/support/TestSupport.h"

using namespace reelvista::playback;
using reelvista::test::fixture;
using namespace std::chrono_literals;

namespace {

// Records what a source tells the graph.
class RecordingListener : public SourceListener {
  public:
    // Calls are kept as text in the order they arrive, so comparing one list checks which call
    // came, with what values, how often and in what order.
    QStringList heard;
    void itemPosition(qint64 positionMs, qint64 durationMs) override {
        heard << QStringLiteral("item %1 of %2").arg(positionMs).arg(durationMs);
    }
    void titlePosition(qint64 titlePositionMs) override {
        heard << QStringLiteral("title %1").arg(titlePositionMs);
    }
    void chapterStarted(int chapter) override {
        heard << QStringLiteral("chapter %1").arg(chapter);
    }
    void streamChosen() override { heard << QStringLiteral("stream chosen"); }
    void flushing() override { heard << QStringLiteral("flushing"); }
};

struct SourceCase {
    // Becomes the end of the test's name through the lambda below, so it has to be unique and made
    // of letters, digits or underscores.
    const char* name;
    const char* path;  // a fixture, or a path that does not lead to one of the kind
    bool attaches;
    std::chrono::milliseconds bound;
    bool rateChanges;
    bool audioTracks;
    bool dvdNavigation;
    // Compared with everything heard, so it stands for exactly one call.
    const char* report;  // what the listener hears of a poll at 1500 ms
};
void PrintTo(const SourceCase& c, std::ostream* out) {
    *out << c.name;
}

// The order of the members matters: the bus, the commands and the source are all built around the
// playbin, so it is declared first and destroyed last, and the source, declared last, goes before
// everything it was given.
class SourceAnswers : public ::testing::TestWithParam<SourceCase> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(playbin_);
        // The kind is taken from the path and not from the row, so a path that leads nowhere still
        // gets the source its name asks for: the missing disc is expected to report "title 1500"
        // just as the real DVD does.
        source_ =
            makeMediaSource(mediaKindOf(path()), {playbin_.get(), bus_, commands_, listener_});
        ASSERT_NE(source_, nullptr);
    }
    QString path() const { return fixture(QString::fromUtf8(GetParam().path)); }

    reelvista::ElementPtr playbin_ =
        reelvista::adoptFloating(gst_element_factory_make("playbin", nullptr));
    BusObserver bus_{playbin_.get()};
    PipelineCommands commands_{playbin_.get()};
    RecordingListener listener_;
    std::unique_ptr<MediaSource> source_;
};

TEST_P(SourceAnswers, AsItsKindSays) {
    const SourceCase& c = GetParam();
    QString error;
    // Attaching comes first because later answers depend on it: the DVD offers navigation only in
    // the row that attaches, and the playlist's 6000 is 0 in the row that fails. An error text has
    // to be there exactly when attaching fails.
    EXPECT_EQ(source_->attach(path(), &error), c.attaches) << error.toStdString();
    EXPECT_EQ(error.isEmpty(), c.attaches) << error.toStdString();
    EXPECT_EQ(source_->prerollBound(), c.bound);
    EXPECT_EQ(source_->rateChanges(), c.rateChanges);
    EXPECT_EQ(source_->audioTracks() != nullptr, c.audioTracks);
    EXPECT_EQ(source_->dvdNavigation() != nullptr, c.dvdNavigation);
    // The commands are only made here, not run. Both forms, with a target and without one, have to
    // be non-empty even after a failed attach.
    EXPECT_TRUE(bool(source_->seekCommand(1000, 1.0)));
    EXPECT_TRUE(bool(source_->seekCommand(std::nullopt, 1.0)));
    source_->reportPosition(listener_, 1500);
    // The whole list is compared, so a call made to the listener during attach would fail this as
    // well.
    EXPECT_EQ(listener_.heard, QStringList{QString::fromLatin1(c.report)});
}

// Failing rows keep the bound and the rate answer of their kind: 20 s for the folder without a
// DVD, 10 s for the missing playlist. A failed attach does not change how long the graph would
// wait.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SourceAnswers,
    ::testing::Values(SourceCase{"File", "mkv3.mkv", true, 10s, true, true, false,
                                 "item 1500 of 0"},
                      SourceCase{"KaraokeGraphics", "karaoke.cdg", true, 10s, true, true, false,
                                 "item 1500 of 0"},
                      SourceCase{"KaraokeGraphicsWithoutSound", "lonely.cdg", false, 10s, true,
                                 true, false, "item 1500 of 0"},
                      SourceCase{"Dvd", "dvdmenu/VIDEO_TS/VIDEO_TS.IFO", true, 20s, false, false,
                                 true, "title 1500"},
                      SourceCase{"FolderWithoutADvd", "no-such-disc/VIDEO_TS/VIDEO_TS.IFO", false,
                                 20s, false, false, false, "title 1500"},
                      SourceCase{"BlurayPlaylist", "bdmv/BDMV/PLAYLIST/00000.MPLS", true, 10s,
                                 false, true, false, "item 1500 of 6000"},
                      SourceCase{"MissingBlurayPlaylist", "bdmv/BDMV/PLAYLIST/00009.MPLS", false,
                                 10s, false, true, false, "item 1500 of 0"}),
    [](const auto& info) { return std::string(info.param.name); });

// The words of each kind's failures: a DVD speaks in the words of its error boxes.
TEST(SourceFailureTexts, FollowTheKind) {
    reelvista::ElementPtr playbin =
        reelvista::adoptFloating(gst_element_factory_make("playbin", nullptr));
    BusObserver bus(playbin.get());
    PipelineCommands commands(playbin.get());
    RecordingListener listener;
    // The sources below share this one context, so the playbin, bus, commands and listener have to
    // outlive them.
    const SourceContext context{playbin.get(), bus, commands, listener};
    // These errors live on the stack and their messages are string literals, hence the const_cast;
    // they must not be freed with g_error_free.
    GError missing{GST_CORE_ERROR, GST_CORE_ERROR_MISSING_PLUGIN, const_cast<gchar*>("no decoder")};
    GError other{GST_STREAM_ERROR, GST_STREAM_ERROR_DECODE, const_cast<gchar*>("bad data")};

    const auto dvd = makeMediaSource(MediaKind::Dvd, context);
    // No source is attached in this test, so the words have to be ready from construction on. For
    // a DVD, a missing plugin, a preroll timeout and a stall share one text, and only the decode
    // error gets the other.
    EXPECT_EQ(dvd->renderErrorText(missing), dvd::decodersMissingText());
    EXPECT_EQ(dvd->renderErrorText(other), dvd::renderFailText());
    EXPECT_EQ(dvd->prerollTimeoutText(), dvd::decodersMissingText());
    EXPECT_EQ(dvd->stallText(746), dvd::decodersMissingText());
    EXPECT_EQ(dvd->positionMs(), std::nullopt);  // nothing runs before a title

    for (const MediaKind kind : {MediaKind::File, MediaKind::BlurayPlaylist,
                                 MediaKind::KaraokeGraphics, MediaKind::KaraokeMidi}) {
        const auto source = makeMediaSource(kind, context);
        EXPECT_EQ(source->renderErrorText(other), QStringLiteral("bad data"));
        // The expected text is built from the source's own bound, so a changed bound does not
        // break this line; the bounds themselves are pinned by the rows of SourceAnswers.
        EXPECT_EQ(source->prerollTimeoutText(), prerollTimeoutText(source->prerollBound()));
        EXPECT_EQ(source->stallText(746), standingStillText(746));
    }
}

}  // namespace

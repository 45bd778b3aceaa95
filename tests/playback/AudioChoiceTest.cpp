// What is heard after a stream or channel choice, measured at a real-time sink, and the
// decoder slots' preference in the autoplugger.
#include <gtest/gtest.h>

#include <QFile>

#include <atomic>

#include "playback/FilterSlot.h"
#include "playback/GstMediaGraph.h"
#include "playback/balancer/TBalancer.h"
#include "playback/core/AudioTracks.h"
#include "tests/support/MediaSinks.h"
#include "tests/support/RenderSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ToneProbe.h"

using namespace reelvista::playback;
using reelvista::TAudioChannel;
using reelvista::test::fixture;
using reelvista::test::renderAndWait;
using reelvista::test::ToneProbe;
using reelvista::test::waitUntil;
using namespace std::chrono_literals;

namespace {

// Within five percent: 440 accepts 418 to 462 Hz, 660 accepts 627 to 693 and 880 accepts 836 to
// 924, so the tones used here cannot be taken for each other. An expected value of 0 would never
// match.
bool near(double measured, double expected) {
    return std::abs(measured - expected) < expected * 0.05;
}

class AudioChoice : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::exists(fixture("vcd_lr.dat"))) << "fixtures not generated";
    }
    // Both channels must match in the same poll. The wait also covers sound that was already on
    // its way to the sink when the choice was made.
    bool hears(double left, double right) {
        return waitUntil(
            [&] { return near(probe_.leftHz(), left) && near(probe_.rightHz(), right); }, 5s);
    }

    // The probe's sink, counting the flushes that reach it.
    reelvista::ElementPtr countingSink() {
        reelvista::ElementPtr sink = probe_.makeSink();
        const reelvista::PadPtr input(gst_element_get_static_pad(sink.get(), "sink"));
        gst_pad_add_probe(
            input.get(), GST_PAD_PROBE_TYPE_EVENT_FLUSH,
            [](GstPad*, GstPadProbeInfo* info, gpointer flushes) {
                if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_FLUSH_START)
                    ++*static_cast<std::atomic<int>*>(flushes);
                return GST_PAD_PROBE_OK;
            },
            &flushes_, nullptr);
        return sink;
    }

    ToneProbe probe_;
    std::atomic<int> flushes_{0};
    GstMediaGraph graph_{
        GraphSinks{reelvista::test::timedFakeSink, [this] { return countingSink(); }}};
};

TEST_F(AudioChoice, SecondStreamOfTheAviIsHeardAfterTheSwitch) {
    ASSERT_TRUE(renderAndWait(graph_, fixture("avi2.avi")));
    ASSERT_TRUE(graph_.play());
    // The first stream has to be heard before the switch; otherwise 660 Hz could come from a graph
    // that started on the second stream.
    ASSERT_TRUE(hears(440, 440)) << probe_.leftHz();
    AudioTracks* tracks = graph_.audioTracks();
    ASSERT_NE(tracks, nullptr);
    ASSERT_EQ(tracks->tracks().size(), 2);
    // Track indexes start at 0, so 1 is the second stream.
    ASSERT_TRUE(tracks->select(1));
    EXPECT_TRUE(hears(660, 660)) << probe_.leftHz();
}

// Choosing the stream that plays (as each start does) leaves the pipeline alone: a flush
// would throw away what was decoded ahead and decode it again.
TEST_F(AudioChoice, ChoosingTheStreamThatPlaysFlushesNothing) {
    ASSERT_TRUE(renderAndWait(graph_, fixture("avi2.avi")));
    ASSERT_TRUE(graph_.play());
    ASSERT_TRUE(hears(440, 440)) << probe_.leftHz();
    AudioTracks* tracks = graph_.audioTracks();
    ASSERT_NE(tracks, nullptr);
    ASSERT_EQ(tracks->current(), 0);
    const int before = flushes_.load();
    EXPECT_TRUE(tracks->select(0));
    // A switch to the other stream does flush, and its flush comes within this time.
    EXPECT_FALSE(waitUntil([&] { return flushes_.load() > before; }, 1s));
    EXPECT_EQ(tracks->current(), 0);

    ASSERT_TRUE(tracks->select(1));
    EXPECT_TRUE(waitUntil([&] { return flushes_.load() > before; }, 1s));
    EXPECT_TRUE(hears(660, 660)) << probe_.leftHz();
}

// The VCD karaoke file carries one voice on each channel: 440 Hz left, 880 Hz right. The
// left mode puts the right channel's sound on both outputs, the right mode the left one's.
TEST_F(AudioChoice, BalancerPlaysOneChannelOnBoth) {
    reelvista::TBalancer balancer("Bal_KTV1");
    balancer.setFilterGraph(&graph_);
    ASSERT_TRUE(renderAndWait(graph_, fixture("vcd_lr.dat")));
    ASSERT_TRUE(graph_.play());
    ASSERT_TRUE(hears(440, 880)) << probe_.leftHz() << " " << probe_.rightHz();
    // Stereo comes last, which also shows that a mode can be undone after both single-channel
    // ones.
    const std::tuple<TAudioChannel, double, double> modes[] = {
        {TAudioChannel::acLeft, 880, 880},
        {TAudioChannel::acRight, 440, 440},
        {TAudioChannel::acStereo, 440, 880},
    };
    for (const auto& [mode, left, right] : modes) {
        graph_.seek(0);  // the clip is short: every choice is heard from its start
        balancer.setAudioChannel(mode);
        EXPECT_TRUE(hears(left, right))
            << int(mode) << ": " << probe_.leftHz() << " " << probe_.rightHz();
    }

    // Taken off the graph while it plays, the balancer stays in it, passing both channels.
    graph_.seek(0);
    // A mode other than stereo is set first, so that the return to 440 and 880 Hz below can be put
    // down to detaching the balancer.
    balancer.setAudioChannel(TAudioChannel::acRight);
    ASSERT_TRUE(hears(440, 440));
    balancer.setFilterGraph(nullptr);
    EXPECT_TRUE(graph_.active());
    EXPECT_EQ(graph_.state(), GraphState::Playing);
    EXPECT_TRUE(hears(440, 880)) << probe_.leftHz() << " " << probe_.rightHz();
}

TEST_F(AudioChoice, BalancerAttachedWhilePlayingJoinsAtOnce) {
    ASSERT_TRUE(renderAndWait(graph_, fixture("vcd_lr.dat")));
    ASSERT_TRUE(graph_.play());
    ASSERT_TRUE(hears(440, 880));
    reelvista::TBalancer balancer("Bal_KTV1");
    // No new render follows: the balancer has to enter the running graph and take effect without
    // interrupting the playing state.
    balancer.setFilterGraph(&graph_);
    balancer.setAudioChannel(TAudioChannel::acRight);
    EXPECT_TRUE(hears(440, 440)) << probe_.leftHz() << " " << probe_.rightHz();
    EXPECT_EQ(graph_.state(), GraphState::Playing);
    balancer.setFilterGraph(nullptr);
    EXPECT_TRUE(hears(440, 880)) << probe_.leftHz() << " " << probe_.rightHz();
}

// Tells whether an element made by the named factory is in the pipeline. The search goes into
// nested bins, since automatically plugged decoders sit inside those and not at the top level.
bool pipelineHas(GstElement* pipeline, const char* factoryName) {
    bool found = false;
    reelvista::IteratorPtr elements(gst_bin_iterate_recurse(GST_BIN(pipeline)));
    GValue item = G_VALUE_INIT;
    // Stops at the end of the list, and also when the iterator reports an error or a change of the
    // pipeline during the walk.
    while (gst_iterator_next(elements.get(), &item) == GST_ITERATOR_OK) {
        auto* element = GST_ELEMENT(g_value_get_object(&item));
        if (GstElementFactory* factory = gst_element_get_factory(element))
            found |=
                g_str_equal(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), factoryName);
        // Drops the reference to the element, so the same GValue can take the next one.
        g_value_reset(&item);
    }
    g_value_unset(&item);
    return found;
}

TEST_F(AudioChoice, AttachedSlotIsPreferredByTheAutoplugger) {
    FilterSlot slot;
    slot.fill(QStringLiteral("MPG123 MP3 Decoder"));  // any letter case
    ASSERT_FALSE(slot.empty());
    ASSERT_TRUE(renderAndWait(graph_, fixture("ps1.mpg")));
    // The control for the test: without the slot another decoder is chosen, so finding this one
    // after attaching is the slot's doing.
    EXPECT_FALSE(pipelineHas(graph_.pipeline(), "mpg123audiodec"));  // not the usual choice

    slot.setFilterGraph(&graph_);
    ASSERT_TRUE(renderAndWait(graph_, fixture("ps1.mpg")));
    EXPECT_TRUE(pipelineHas(graph_.pipeline(), "mpg123audiodec"));

    // Detaching must take back the preference, which is visible in the next render of the same
    // graph.
    slot.setFilterGraph(nullptr);
    ASSERT_TRUE(renderAndWait(graph_, fixture("ps1.mpg")));
    EXPECT_FALSE(pipelineHas(graph_.pipeline(), "mpg123audiodec"));
}

// Lookup goes by the long name without regard to letter case. An unknown or null name finds
// nothing, and a slot filled with one stays empty.
TEST(FilterSlotLookup, FindsByLongNameOrNothing) {
    EXPECT_TRUE(FilterSlot::findByLongName(QStringLiteral("matroska DEMUXER")));
    EXPECT_FALSE(FilterSlot::findByLongName(QStringLiteral("LAV Video Decoder")));
    EXPECT_FALSE(FilterSlot::findByLongName(QString()));
    FilterSlot empty;
    empty.fill(QStringLiteral("no such element"));
    EXPECT_TRUE(empty.empty());
}

}  // namespace

// The balancer component on a stand-in graph, and the audio sink bin it is played through.
#include <gtest/gtest.h>

#include "playback/balancer/AudioSinkBin.h"
#include "playback/balancer/BalancerControl.h"
#include "playback/balancer/TBalancer.h"
#include "tests/balancer/BalancerTestSupport.h"

namespace {

using namespace reelvista;
using namespace reelvista::test;
using Notice = FilterProvider::Notice;

// An active graph: it takes the provider's element on insertion and drops it on removal,
// with the notices around each, and logs the calls.
class FakeGraph final : public GraphComponent {
  public:
    // Keeps the order a provider relies on: the adding notice comes before its element is asked
    // for, since that notice may be what creates it, and the added notice follows once the graph
    // holds a reference.
    void insertProvider(FilterProvider& provider) override {
        log.push_back("insert");
        provider.notify(Notice::adding);
        held = newRef(provider.filter());
        provider.notify(Notice::added);
    }
    // The element is still held during the removing notice and is let go before the removed
    // notice.
    void removeProvider(FilterProvider& provider) override {
        log.push_back("remove");
        provider.notify(Notice::removing);
        held.reset();
        provider.notify(Notice::removed);
    }

    std::vector<std::string> log;
    ElementPtr held;
};

using Log = std::vector<std::string>;

// Reads the mode from the element itself, not from the component's stored value, so the two can be
// compared. The balancer must have an element at that moment.
std::uint8_t modeOf(TBalancer& balancer) {
    return GetChannelMode(*balancer.currentFilter());
}

TEST(TBalancer, CreatesAStereoElementNamedAfterItself) {
    TBalancer balancer("Bal_KTV1");
    ASSERT_TRUE(balancer.currentFilter());
    EXPECT_STREQ(GST_OBJECT_NAME(balancer.filter()), "Bal_KTV1");
    EXPECT_EQ(balancer.AudioChannel(), TAudioChannel::acStereo);
    EXPECT_EQ(modeOf(balancer), 0);
    EXPECT_FALSE(balancer.name().empty());
}

// The component's stored channel and its element's mode can differ: a channel set while there is
// an element reaches it, but a new element starts in mode 0 whatever is stored.
TEST(TBalancer, PassesTheModeOnAndEveryNewElementStartsInStereo) {
    FakeGraph graph;
    TBalancer balancer("Bal_KTV1");
    balancer.setFilterGraph(&graph);
    // The graph holds the balancer's own element, not a second one.
    ASSERT_EQ(graph.held.get(), balancer.filter());

    balancer.setAudioChannel(TAudioChannel::acLeft);
    EXPECT_EQ(modeOf(balancer), 1);

    // Leaving the graph drops the element, so the next insertion has to make a new one.
    balancer.setFilterGraph(nullptr);
    EXPECT_FALSE(balancer.filter());
    balancer.setAudioChannel(TAudioChannel::acRight);  // no element: only stored
    EXPECT_EQ(balancer.AudioChannel(), TAudioChannel::acRight);

    balancer.setFilterGraph(&graph);
    ASSERT_TRUE(balancer.filter());
    // The stored channel is still acRight, yet the fresh element plays stereo.
    EXPECT_EQ(modeOf(balancer), 0);
    EXPECT_EQ(balancer.AudioChannel(), TAudioChannel::acRight);
}

// The inner block ends the balancer's life before the logs are read, so the second graph's
// "remove" comes from its destruction.
TEST(TBalancer, MovesBetweenGraphsAndLeavesTheLastOneWhenDestroyed) {
    FakeGraph first, second;
    {
        TBalancer balancer("Bal_KTV1");
        balancer.setFilterGraph(&first);
        // Setting the same graph again must do nothing; a second "insert" in the first log would
        // show otherwise.
        balancer.setFilterGraph(&first);
        balancer.setFilterGraph(&second);
        EXPECT_EQ(balancer.FilterGraph(), &second);
    }
    EXPECT_EQ(first.log, (Log{"insert", "remove"}));
    EXPECT_EQ(second.log, (Log{"insert", "remove"}));
}

TEST(TBalancer, RefreshTakesItOutAndPutsItBackWithAFreshElement) {
    FakeGraph graph;
    TBalancer balancer("Bal_KTV1");
    balancer.setFilterGraph(&graph);
    balancer.setAudioChannel(TAudioChannel::acLeft);
    // The graph stays the same, but the element is replaced, so the mode falls back from 1 to 0.
    balancer.notify(Notice::refresh);
    EXPECT_EQ(graph.log, (Log{"insert", "remove", "insert"}));
    EXPECT_EQ(modeOf(balancer), 0);
}

TEST(TBalancer, ForgetsADestroyedGraphWithoutCallingIt) {
    FakeGraph graph;
    {
        TBalancer balancer("Bal_KTV1");
        balancer.setFilterGraph(&graph);
        // From here on the balancer must not touch the graph, not even when it is destroyed at the
        // end of the block; a "remove" in the log would show that it did.
        balancer.graphDestroyed(graph);
        EXPECT_EQ(balancer.FilterGraph(), nullptr);
    }
    EXPECT_EQ(graph.log, (Log{"insert"}));
}

// The notice is sent without a graph, while the element sits in a plain pipeline, so the change of
// state can only come from the balancer.
TEST(TBalancer, RemovingNoticeStopsTheElement) {
    TBalancer balancer("Bal_KTV1");
    const ElementPtr pipeline = adoptFloating(gst_pipeline_new(nullptr));
    gst_bin_add(GST_BIN(pipeline.get()), balancer.filter());
    gst_element_set_state(pipeline.get(), GST_STATE_PAUSED);
    ASSERT_EQ(GetFilterState(*balancer.currentFilter()), GST_STATE_PAUSED);

    // The pipeline itself stays paused, so the NULL state below is not passed down from it.
    balancer.notify(Notice::removing);
    EXPECT_EQ(GetFilterState(*balancer.currentFilter()), GST_STATE_NULL);
    // The pipeline has to reach NULL before its last reference goes.
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
}

// One channel setting and whether it must make both samples of every frame equal.
struct SinkBinCase {
    const char* name;
    TAudioChannel mode;
    bool channelsEqual;
};
void PrintTo(const SinkBinCase& c, std::ostream* out) {
    *out << c.name;
}

class BalancedAudioSink : public ::testing::TestWithParam<SinkBinCase> {};

// White noise differs between the channels, so only a working balancer makes them equal.
TEST_P(BalancedAudioSink, PlaysTheChosenChannelOnBoth) {
    const SinkBinCase& c = GetParam();
    TBalancer balancer("Bal_KTV1");
    // Set before the element goes into the sink bin, so the mode is in place from the first buffer
    // on.
    balancer.setAudioChannel(c.mode);
    const ElementPtr sink = adoptFloating(gst_element_factory_make("fakesink", nullptr));
    // fakesink reports its buffers only when this is switched on.
    g_object_set(sink.get(), "signal-handoffs", TRUE, nullptr);
    FrameCount count;
    // Adds up the frames of each buffer. The handler runs on the pipeline's streaming thread, so
    // the count is read only after playToEnd has stopped the pipeline. The plus sign turns the
    // lambda into the plain function pointer that G_CALLBACK needs.
    g_signal_connect(sink.get(), "handoff",
                     G_CALLBACK(+[](GstElement*, GstBuffer* buffer, GstPad*, gpointer data) {
                         const Bytes bytes = bytesOf(buffer);
                         const FrameCount add = countEqualFrames(bytes.data(), bytes.size());
                         static_cast<FrameCount*>(data)->frames += add.frames;
                         static_cast<FrameCount*>(data)->equal += add.equal;
                     }),
                     &count);

    const ElementPtr bin = makeBalancedAudioSink(balancer.filter(), sink.get());
    ASSERT_TRUE(bin);
    const ElementPtr pipeline = adoptFloating(gst_pipeline_new(nullptr));
    const ElementPtr source = adoptFloating(gst_element_factory_make("audiotestsrc", nullptr));
    const ElementPtr format = adoptFloating(gst_element_factory_make("capsfilter", nullptr));
    gst_util_set_object_arg(G_OBJECT(source.get()), "wave", "white-noise");
    g_object_set(source.get(), "num-buffers", 10, nullptr);
    // Fixes the format to the four-byte frames that the handler counts.
    const CapsPtr caps(gst_caps_from_string(rawAudioCaps("S16LE", 2, 44100).c_str()));
    g_object_set(format.get(), "caps", caps.get(), nullptr);
    gst_bin_add_many(GST_BIN(pipeline.get()), source.get(), format.get(), bin.get(), nullptr);
    ASSERT_TRUE(gst_element_link_many(source.get(), format.get(), bin.get(), nullptr));

    EXPECT_EQ(playToEnd(pipeline.get()), "");
    // With no buffer counted, the equal cases would pass on 0 == 0.
    ASSERT_GT(count.frames, 0u);
    EXPECT_EQ(count.equal == count.frames, c.channelsEqual)
        << count.equal << " of " << count.frames << " frames equal";
}

INSTANTIATE_TEST_SUITE_P(Modes, BalancedAudioSink,
                         ::testing::Values(SinkBinCase{"left", TAudioChannel::acLeft, true},
                                           SinkBinCase{"right", TAudioChannel::acRight, true},
                                           SinkBinCase{"stereo", TAudioChannel::acStereo, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// An element can have only one parent, so the bin cannot be built from a balancer that already has
// one. The refusal must come back empty and leave the sink without a parent, free to be used
// elsewhere.
TEST(BalancedAudioSinkBuild, RefusesAnElementThatIsInAnotherBin) {
    TBalancer balancer("Bal_KTV1");
    const ElementPtr other = adoptFloating(gst_bin_new(nullptr));
    gst_bin_add(GST_BIN(other.get()), balancer.filter());
    const ElementPtr sink = adoptFloating(gst_element_factory_make("fakesink", nullptr));
    EXPECT_FALSE(makeBalancedAudioSink(balancer.filter(), sink.get()));
    EXPECT_EQ(GST_OBJECT_PARENT(sink.get()), nullptr);
}

}  // namespace

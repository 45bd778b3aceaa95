// The balancer's control operations and what it does when it starts streaming.
#include <gtest/gtest.h>

#include <atomic>

#include "playback/balancer/BalancerControl.h"
#include "playback/balancer/BalancerRegistration.h"
#include "playback/balancer/DualChannelMerge.h"
#include "playback/balancer/TBalancerFilter.h"
#include "tests/balancer/BalancerTestSupport.h"

namespace {

using namespace reelvista;
using namespace reelvista::test;

// A paused pipeline whose upstream takes only S16LE and whose downstream takes only stereo,
// so that a preferred type can be refused by either side.
class PausedPipeline {
  public:
    // Brings the pipeline to PAUSED and waits there, so that caps are negotiated on every link,
    // then clears what the start left on the bus and in the counter. The tests thus see only the
    // effects of their own calls.
    PausedPipeline() {
        EXPECT_TRUE(registerBalancerElement());
        GError* error = nullptr;
        pipeline_ = adoptFloating(gst_parse_launch(
            "audiotestsrc ! capsfilter name=up caps=audio/x-raw,format=S16LE"
            " ! balancer name=balancer ! capsfilter caps=audio/x-raw,channels=2 ! fakesink",
            &error));
        EXPECT_EQ(error, nullptr) << (error ? error->message : "");
        g_clear_error(&error);
        bus_.reset(gst_element_get_bus(pipeline_.get()));
        balancer_.reset(gst_bin_get_by_name(GST_BIN(pipeline_.get()), "balancer"));
        const ElementPtr up(gst_bin_get_by_name(GST_BIN(pipeline_.get()), "up"));
        upstreamPad_.reset(gst_element_get_static_pad(up.get(), "src"));
        // The probe sits on the pad that feeds the balancer, where events the balancer sends
        // upstream arrive. It may run on another thread than the test, hence the atomic counter.
        gst_pad_add_probe(upstreamPad_.get(), GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, countReconfigure,
                          &reconfigures_, nullptr);

        gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED);
        // Going to PAUSED finishes only when the sink holds its first buffer, so this waits for
        // it, for 10 seconds at most. Without the wait the balancer might have no current caps
        // yet.
        EXPECT_EQ(gst_element_get_state(pipeline_.get(), nullptr, nullptr, 10 * GST_SECOND),
                  GST_STATE_CHANGE_SUCCESS);
        // Flushing drops the messages queued so far, and turning it off again lets the bus take
        // new ones. Left on, it would discard the warnings the tests look for.
        gst_bus_set_flushing(bus_.get(), TRUE);
        gst_bus_set_flushing(bus_.get(), FALSE);
        reconfigures_ = 0;
    }
    // GStreamer elements must be back in NULL before their last reference goes. This also stops
    // the streaming threads while reconfigures_, whose address the probe holds, still exists.
    ~PausedPipeline() { gst_element_set_state(pipeline_.get(), GST_STATE_NULL); }

    TBalancerFilter& filter() { return *asBalancerFilter(balancer_.get()); }
    GstPad* upstreamPad() { return upstreamPad_.get(); }
    // Reads and clears in one step, so each call tells only of the events since the call before.
    int takeReconfigures() { return reconfigures_.exchange(0); }
    // Does not wait: the result is null when no warning is queued. Messages of other types ahead
    // of the warning are dropped on the way.
    MessagePtr takeWarning() {
        return MessagePtr(gst_bus_pop_filtered(bus_.get(), GST_MESSAGE_WARNING));
    }
    // The caps actually negotiated on the balancer's sink pad, which the "same_as_current" case
    // offers back as the preferred type.
    CapsPtr currentInputCaps() {
        const PadPtr sink(gst_element_get_static_pad(balancer_.get(), "sink"));
        return CapsPtr(gst_pad_get_current_caps(sink.get()));
    }

  private:
    // Counts reconfigure events only, and lets each event travel on so that the pipeline behaves
    // as it would without the probe.
    static GstPadProbeReturn countReconfigure(GstPad*, GstPadProbeInfo* info, gpointer count) {
        if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_RECONFIGURE)
            ++*static_cast<std::atomic<int>*>(count);
        return GST_PAD_PROBE_OK;
    }

    ElementPtr pipeline_;
    BusPtr bus_;
    ElementPtr balancer_;
    PadPtr upstreamPad_;
    std::atomic<int> reconfigures_{0};
};

// Null text gives null caps, which SetPreferredType takes as a request to empty the preferred
// type.
CapsPtr capsOf(const char* text) {
    return CapsPtr(text ? gst_caps_from_string(text) : nullptr);
}

// gst_caps_is_equal needs two real caps, so null is handled first: null equals null and nothing
// else.
bool sameCaps(const GstCaps* a, const GstCaps* b) {
    if (!a || !b)
        return a == b;
    return gst_caps_is_equal(a, b);
}

// One call of SetPreferredType and all that should follow from it. With useCurrentCaps set, caps
// is not used for the call, because the negotiated caps are known only once the pipeline runs.
struct PreferredCase {
    const char* name;
    const char* caps;  // null: empty the preferred type
    bool useCurrentCaps;
    PreferredTypeResult result;
    const char* warning;  // null: none expected
    bool reconfigure;
};
void PrintTo(const PreferredCase& c, std::ostream* out) {
    *out << c.name;
}

class PreferredType : public ::testing::TestWithParam<PreferredCase> {};

// Stores a first type at 22050 Hz, a rate no case uses, before the call under test. A refusal must
// leave that type in place, and a success must replace it, so the two cannot be confused.
TEST_P(PreferredType, StoresOnlyWhatBothPeersTakeAndAsksForAReconnectWhenItDiffers) {
    const PreferredCase& c = GetParam();
    PausedPipeline pipeline;
    const CapsPtr initial = capsOf("audio/x-raw, format=S16LE, rate=22050, channels=2");
    ASSERT_EQ(SetPreferredType(pipeline.filter(), initial.get()), PreferredTypeResult::stored);
    // Storing the first type may itself have asked for a reconnect, which must not count for the
    // case.
    pipeline.takeReconfigures();

    const CapsPtr caps = c.useCurrentCaps ? pipeline.currentInputCaps() : capsOf(c.caps);
    // Null caps are right only for a case without text; otherwise the caps string could not be
    // parsed.
    ASSERT_TRUE(caps || !c.caps);
    EXPECT_EQ(SetPreferredType(pipeline.filter(), caps.get()), c.result);

    const CapsPtr stored = GetPreferredType(pipeline.filter());
    const GstCaps* expected = c.result == PreferredTypeResult::stored ? caps.get() : initial.get();
    EXPECT_TRUE(sameCaps(stored.get(), expected));
    // Only whether a reconnect was asked for matters, since one request may show up as more than
    // one event.
    EXPECT_EQ(pipeline.takeReconfigures() > 0, c.reconfigure);

    const MessagePtr warning = pipeline.takeWarning();
    if (!c.warning) {
        EXPECT_FALSE(warning);
        return;
    }
    ASSERT_TRUE(warning);
    GError* error = nullptr;
    gst_message_parse_warning(warning.get(), &error, nullptr);
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->message, c.warning);
    g_clear_error(&error);
    const GstStructure* details = nullptr;
    // The details stay the property of the message and are not freed here, unlike the error above,
    // which is a copy.
    gst_message_parse_warning_details(warning.get(), &details);
    ASSERT_TRUE(details);
    EXPECT_STREQ(gst_structure_get_string(details, "caption"), kFormatSelectionCaption);
}

// Each refusal is the fault of one side alone. F32LE in stereo suits the downstream filter but not
// the S16LE one upstream; S16LE in mono suits upstream but not the two channels asked for
// downstream. Emptying the type counts as a difference and asks for a reconnect, while offering
// the current caps is stored without one.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreferredType,
    ::testing::Values(
        PreferredCase{"different_from_current", "audio/x-raw, format=S16LE, rate=48000, channels=2",
                      false, PreferredTypeResult::stored, nullptr, true},
        PreferredCase{"same_as_current", nullptr, true, PreferredTypeResult::stored, nullptr,
                      false},
        PreferredCase{"emptied", nullptr, false, PreferredTypeResult::stored, nullptr, true},
        PreferredCase{"upstream_refuses", "audio/x-raw, format=F32LE, rate=44100, channels=2",
                      false, PreferredTypeResult::notAccepted, kUpstreamRefusedText, false},
        PreferredCase{"downstream_refuses", "audio/x-raw, format=S16LE, rate=44100, channels=1",
                      false, PreferredTypeResult::notAccepted, kDownstreamRefusedText, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Null is refused as well, although it empties the type in a paused pipeline. Nothing was stored
// before, so the preferred type must still be null afterwards.
TEST(BalancerControl, PreferredTypeIsRefusedWhilePlaying) {
    ASSERT_TRUE(registerBalancerElement());
    HarnessPtr harness(gst_harness_new(kBalancerFactoryName));
    gst_harness_play(harness.get());
    TBalancerFilter& filter = *asBalancerFilter(harness->element);
    ASSERT_EQ(GetFilterState(filter), GST_STATE_PLAYING);

    const CapsPtr caps = capsOf("audio/x-raw, format=S16LE, rate=48000, channels=2");
    EXPECT_EQ(SetPreferredType(filter, caps.get()), PreferredTypeResult::refusedWhilePlaying);
    EXPECT_EQ(SetPreferredType(filter, nullptr), PreferredTypeResult::refusedWhilePlaying);
    EXPECT_FALSE(GetPreferredType(filter));
}

// The upstream pad is the peer linked to the balancer's sink pad, here the source pad of the "up"
// filter. An element that stands alone has no peer and gives null.
TEST(BalancerControl, ReportsUpstreamPadAndState) {
    PausedPipeline pipeline;
    const PadPtr upstream = GetUpstreamPin(pipeline.filter());
    EXPECT_EQ(upstream.get(), pipeline.upstreamPad());
    EXPECT_EQ(GetFilterState(pipeline.filter()), GST_STATE_PAUSED);

    const ElementPtr alone = adoptFloating(gst_element_factory_make(kBalancerFactoryName, nullptr));
    EXPECT_FALSE(GetUpstreamPin(*asBalancerFilter(alone.get())));
    EXPECT_EQ(GetFilterState(*asBalancerFilter(alone.get())), GST_STATE_NULL);
}

// Stand-ins for decoders that offer a dual-channel mode, with the sink caps given as class
// data: one for MPEG audio, one for something else.
struct FakeDecoder {
    // GObject needs the parent structure first; the casts between GstElement and FakeDecoder rely
    // on it.
    GstElement parent;
    gint dualChannelMode;
};

enum { kMerge = 0, kLeftOnly = 1, kRightOnly = 2 };

// The type can be registered only once per process, which the static sees to. GLib keeps the
// pointer to the values instead of copying them, so they are static too; the zero entry ends the
// list.
GType fakeDualChannelModeType() {
    static const GType type = [] {
        static const GEnumValue values[] = {{kMerge, "Merge", "merge"},
                                            {kLeftOnly, "Left", "left"},
                                            {kRightOnly, "Right", "right"},
                                            {0, nullptr, nullptr}};
        return g_enum_register_static("FakeDualChannelMode", values);
    }();
    return type;
}

// The property id is ignored because the class has a single property.
void fakeSetProperty(GObject* object, guint, const GValue* value, GParamSpec*) {
    reinterpret_cast<FakeDecoder*>(object)->dualChannelMode = g_value_get_enum(value);
}
void fakeGetProperty(GObject* object, guint, GValue* value, GParamSpec*) {
    g_value_set_enum(value, reinterpret_cast<FakeDecoder*>(object)->dualChannelMode);
}

// Runs when the first instance of a type is made, with the class_data given at registration as
// sinkCaps. No pad is ever created, so the caps can be read only from the pad template.
void fakeClassInit(gpointer klass, gpointer sinkCaps) {
    auto* objectClass = G_OBJECT_CLASS(klass);
    objectClass->set_property = fakeSetProperty;
    objectClass->get_property = fakeGetProperty;
    g_object_class_install_property(
        objectClass, 1,
        g_param_spec_enum(kDualChannelModeProperty, "Dual channel mode", "",
                          fakeDualChannelModeType(), kLeftOnly, G_PARAM_READWRITE));
    const CapsPtr caps(gst_caps_from_string(static_cast<const char*>(sinkCaps)));
    gst_element_class_add_pad_template(
        GST_ELEMENT_CLASS(klass),
        gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS, caps.get()));
}

// Starts away from kMerge so that a switch to it shows. The default in the property's
// specification does not set the field, as the property is not a construct property.
void fakeInit(GTypeInstance* instance, gpointer) {
    reinterpret_cast<FakeDecoder*>(instance)->dualChannelMode = kLeftOnly;
}

// Returns the type already registered under the name, since registering it twice fails; sinkCaps
// is then ignored. The string must live until the class is first set up, as only its pointer is
// stored, so callers pass literals.
GType fakeDecoderType(const char* name, const char* sinkCaps) {
    if (GType known = g_type_from_name(name))
        return known;
    GTypeInfo info{};
    info.class_size = sizeof(GstElementClass);
    info.class_init = fakeClassInit;
    info.class_data = sinkCaps;
    info.instance_size = sizeof(FakeDecoder);
    info.instance_init = fakeInit;
    return g_type_register_static(GST_TYPE_ELEMENT, name, &info, GTypeFlags(0));
}

// The -1 is no value of the enum, so a read that fails cannot pass for a mode.
gint dualChannelMode(GstElement* element) {
    gint mode = -1;
    g_object_get(element, kDualChannelModeProperty, &mode, nullptr);
    return mode;
}

TEST(BalancerStreamStart, SetsMpegAudioDecodersOfItsPipelineToMerge) {
    ASSERT_TRUE(registerBalancerElement());
    const ElementPtr mpeg = adoptFloating(GST_ELEMENT(
        g_object_new(fakeDecoderType("FakeMpegDecoder", "audio/mpeg, mpegversion=1"), nullptr)));
    const ElementPtr other = adoptFloating(
        GST_ELEMENT(g_object_new(fakeDecoderType("FakeOtherDecoder", "audio/x-ac3"), nullptr)));
    const ElementPtr balancer =
        adoptFloating(gst_element_factory_make(kBalancerFactoryName, nullptr));

    // Nested as in playbin: the decoders in one bin, the balancer in the audio sink's bin.
    const ElementPtr pipeline = adoptFloating(gst_pipeline_new(nullptr));
    GstElement* decoders = gst_bin_new(nullptr);
    GstElement* audioSink = gst_bin_new(nullptr);
    gst_bin_add_many(GST_BIN(pipeline.get()), decoders, audioSink, nullptr);
    // The ElementPtr variables keep references of their own beside those of the bins, so the
    // decoders can be read directly. The two inner bins belong to the pipeline alone.
    gst_bin_add_many(GST_BIN(decoders), mpeg.get(), other.get(), nullptr);
    gst_bin_add(GST_BIN(audioSink), balancer.get());

    // READY must not touch the decoders yet; the switch belongs to the step from READY to PAUSED.
    gst_element_set_state(pipeline.get(), GST_STATE_READY);
    EXPECT_EQ(dualChannelMode(mpeg.get()), kLeftOnly);

    // The property is read without waiting, so the switch must be done by the time this call
    // returns. The AC-3 decoder has the same property and must keep its value.
    gst_element_set_state(pipeline.get(), GST_STATE_PAUSED);
    EXPECT_EQ(dualChannelMode(mpeg.get()), kMerge);
    EXPECT_EQ(dualChannelMode(other.get()), kLeftOnly);
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
}

}  // namespace

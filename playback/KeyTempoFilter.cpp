/*
 * Builds the bin that changes key and tempo, and keeps its pitch factor current while sound flows.
 * The graph's adding notice creates the bin, filter() hands it out, and the removed notice drops
 * this object's hold on it. setPitch only stores a number; a probe inside the bin carries it to
 * the shifter on the streaming thread.
 */
#include "playback/KeyTempoFilter.h"

#include "platform/LogCategories.h"

namespace reelvista::playback {

namespace {

constexpr const char* kStretcherFactory = "scaletempo";
constexpr const char* kShifterFactory = "pitch";

}  // namespace

KeyTempoFilter::KeyTempoFilter() = default;

KeyTempoFilter::~KeyTempoFilter() = default;

bool KeyTempoFilter::available() {
    // Both factories must exist, since createElement gives up without either one; each find
    // returns a reference that has to be released.
    for (const char* name : {kStretcherFactory, kShifterFactory}) {
        GstElementFactory* factory = gst_element_factory_find(name);
        if (!factory)
            return false;
        gst_object_unref(factory);
    }
    return true;
}

void KeyTempoFilter::setPitch(double factor) {
    pitch_->store(factor);
}

void KeyTempoFilter::notify(Notice notice) {
    switch (notice) {
        case Notice::adding:
            if (!element_)
                createElement();
            break;
        case Notice::removed:
            element_.reset();
            break;
        case Notice::added:
        case Notice::removing:
        case Notice::refresh:
            break;
    }
}

void KeyTempoFilter::createElement() {
    ElementPtr bin = adoptFloating(gst_bin_new("KeyTempo"));
    ElementPtr before = adoptFloating(gst_element_factory_make("audioconvert", nullptr));
    ElementPtr stretcher = adoptFloating(gst_element_factory_make(kStretcherFactory, nullptr));
    ElementPtr shifter = adoptFloating(gst_element_factory_make(kShifterFactory, nullptr));
    ElementPtr after = adoptFloating(gst_element_factory_make("audioconvert", nullptr));
    // Returning here leaves element_ null, so filter() yields null and the next adding notice
    // tries again.
    if (!bin || !before || !stretcher || !shifter || !after) {
        qCWarning(lcGraph) << "GStreamer's scaletempo or pitch is missing: the key and tempo stay";
        return;
    }
    gst_bin_add_many(GST_BIN(bin.get()), before.get(), stretcher.get(), shifter.get(), after.get(),
                     nullptr);
    if (!gst_element_link_many(before.get(), stretcher.get(), shifter.get(), after.get(), nullptr))
        return;
    const PadPtr input(gst_element_get_static_pad(before.get(), "sink"));
    const PadPtr output(gst_element_get_static_pad(after.get(), "src"));
    // Ghost pads expose the inner ends, so neighbours can link to the bin as to a single element.
    gst_element_add_pad(bin.get(), gst_ghost_pad_new("sink", input.get()));
    gst_element_add_pad(bin.get(), gst_ghost_pad_new("src", output.get()));
    g_object_set(shifter.get(), "pitch", float(pitch_->load()), nullptr);
    // Sharing ownership of the factor lets the probe read it even after this object is gone.
    struct Applied {
        std::shared_ptr<std::atomic<double>> wanted;
        double applied;
    };
    const PadPtr shifterInput(gst_element_get_static_pad(shifter.get(), "sink"));
    // Runs before the shifter gets each buffer. Going from 1.0 to 1.5 sets the property once;
    // later buffers find 1.5 already applied and skip it.
    gst_pad_add_probe(
        shifterInput.get(), GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad* pad, GstPadProbeInfo*, gpointer data) {
            auto* applied = static_cast<Applied*>(data);
            const double wanted = applied->wanted->load();
            if (wanted != applied->applied) {
                applied->applied = wanted;
                const ElementPtr shifter(gst_pad_get_parent_element(pad));
                if (shifter)
                    g_object_set(shifter.get(), "pitch", float(wanted), nullptr);
            }
            return GST_PAD_PROBE_OK;
        },
        new Applied{pitch_, pitch_->load()},
        [](gpointer data) { delete static_cast<Applied*>(data); });
    element_ = std::move(bin);
}

}  // namespace reelvista::playback

#pragma once

#include <QString>

#include <gst/gst.h>

namespace reelvista::playback::dvd {

// What this program knows of the insides of GStreamer's DVD source (rsndvdbin): the names of
// its children and of the events they exchange. They are the plugin's private matter, kept
// here in one place.

// The source child, which reads the disc and sends the stream events down.
inline bool isDvdSource(GstElement* element) {
    gchar* name = gst_element_get_name(element);
    const bool is = g_strcmp0(name, "dvdsrc") == 0;
    g_free(name);
    return is;
}

// The demuxer child, where a stream choice is sent.
inline bool isDvdDemuxer(GstElement* element) {
    gchar* name = gst_element_get_name(element);
    const bool is = g_strcmp0(name, "dvddemux") == 0;
    g_free(name);
    return is;
}

// The name of the structure of the source's custom events.
inline constexpr char kDvdEventName[] = "application/x-gst-dvd";

// The kind of a DVD event ("dvd-lang-codes", "dvd-set-audio-track", …), empty for any other
// structure.
inline QString dvdEventKind(const GstStructure* structure) {
    if (!structure || !gst_structure_has_name(structure, kDvdEventName))
        return {};
    return QString::fromLatin1(gst_structure_get_string(structure, "event"));
}

}  // namespace reelvista::playback::dvd

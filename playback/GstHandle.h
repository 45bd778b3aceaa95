#pragma once

#include <gst/gst.h>

#include <memory>
#include <utility>

namespace reelvista::gst {

// Owning handles for GStreamer objects: each releases its reference when it goes.
struct ObjectUnref {
    void operator()(gpointer object) const { gst_object_unref(object); }
};
struct MessageUnref {
    void operator()(GstMessage* message) const { gst_message_unref(message); }
};
struct QueryUnref {
    void operator()(GstQuery* query) const { gst_query_unref(query); }
};
struct CapsUnref {
    void operator()(GstCaps* caps) const { gst_caps_unref(caps); }
};
struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};

template <typename T>
using ObjectPtr = std::unique_ptr<T, ObjectUnref>;
using ElementPtr = ObjectPtr<GstElement>;
using BusPtr = ObjectPtr<GstBus>;
using PadPtr = ObjectPtr<GstPad>;
using MessagePtr = std::unique_ptr<GstMessage, MessageUnref>;
using CapsPtr = std::unique_ptr<GstCaps, CapsUnref>;
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
using CharPtr = std::unique_ptr<gchar, GFree>;

// Takes a new reference and sinks a floating one, so the handle owns exactly one.
template <typename T>
ObjectPtr<T> adoptSunk(T* object) {
    if (object)
        gst_object_ref_sink(object);
    return ObjectPtr<T>(object);
}

// A reference shared between copies, for messages handed to another thread.
class SharedMessage {
  public:
    explicit SharedMessage(GstMessage* message = nullptr) : message_(message) {
        if (message_)
            gst_message_ref(message_);
    }
    SharedMessage(const SharedMessage& other) : SharedMessage(other.message_) {}
    SharedMessage& operator=(SharedMessage other) {
        std::swap(message_, other.message_);
        return *this;
    }
    ~SharedMessage() {
        if (message_)
            gst_message_unref(message_);
    }
    GstMessage* get() const { return message_; }

  private:
    GstMessage* message_;
};

}  // namespace reelvista::gst

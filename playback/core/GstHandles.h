#pragma once

#include <gst/gst.h>

#include <cstddef>
#include <memory>
#include <span>
#include <utility>

namespace reelvista {

// Owning handles for GStreamer references: each releases its one reference when it goes.

struct GstObjectUnref {
    void operator()(gpointer object) const { gst_object_unref(object); }
};
struct GstMiniObjectUnref {
    void operator()(gpointer object) const { gst_mini_object_unref(GST_MINI_OBJECT_CAST(object)); }
};
struct GstIteratorFree {
    void operator()(GstIterator* iterator) const { gst_iterator_free(iterator); }
};

template <typename T>
using GstObjectPtr = std::unique_ptr<T, GstObjectUnref>;
using ElementPtr = GstObjectPtr<GstElement>;
using PadPtr = GstObjectPtr<GstPad>;
using BusPtr = GstObjectPtr<GstBus>;

template <typename T>
using GstMiniObjectPtr = std::unique_ptr<T, GstMiniObjectUnref>;
using CapsPtr = GstMiniObjectPtr<GstCaps>;
using BufferPtr = GstMiniObjectPtr<GstBuffer>;
using MessagePtr = GstMiniObjectPtr<GstMessage>;

using IteratorPtr = std::unique_ptr<GstIterator, GstIteratorFree>;

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

// A message reference that copies share, for handing a message to another thread.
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

// Takes ownership of a newly created object, sinking its floating reference.
template <typename T>
GstObjectPtr<T> adoptFloating(T* object) {
    if (object)
        gst_object_ref_sink(object);
    return GstObjectPtr<T>(object);
}

// A new reference to an object the caller does not own.
template <typename T>
GstObjectPtr<T> newRef(T* object) {
    if (object)
        gst_object_ref(object);
    return GstObjectPtr<T>(object);
}

// A buffer's memory mapped for as long as the mapping lives.
class BufferMapping {
  public:
    BufferMapping(GstBuffer* buffer, GstMapFlags flags)
        : buffer_(buffer), mapped_(gst_buffer_map(buffer, &info_, flags)) {}
    ~BufferMapping() {
        if (mapped_)
            gst_buffer_unmap(buffer_, &info_);
    }
    BufferMapping(const BufferMapping&) = delete;
    BufferMapping& operator=(const BufferMapping&) = delete;

    explicit operator bool() const { return mapped_; }
    std::span<std::byte> bytes() const {
        return {reinterpret_cast<std::byte*>(info_.data), info_.size};
    }

  private:
    GstBuffer* buffer_;
    GstMapInfo info_{};
    bool mapped_;
};

}  // namespace reelvista

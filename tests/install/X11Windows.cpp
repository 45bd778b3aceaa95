/*
 * Finds and closes another process's windows over an XCB connection. The constructor connects,
 * picks the root window of the default screen and looks up the atoms that the other methods use.
 * It stores the connection only once a screen is found, so connected() guards the public calls
 * after a failed start. Lookups wait for their replies one by one, and a missing reply means "not
 * found" rather than an error.
 */
#include "tests/install/X11Windows.h"

#include <cstdlib>
#include <cstring>

namespace reelvista::test {

namespace {

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// XCB allocates replies with malloc and leaves them to the caller, hence std::free as the deleter.
// A null reply stays a null pointer that callers can test.
template <typename Reply>
ReplyPtr<Reply> own(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

}  // namespace

X11Windows::X11Windows(const QString& display) {
    int screenNumber = 0;
    const QByteArray name = display.toLocal8Bit();
    // xcb_connect returns an object even when it fails, and that too must be disconnected. The
    // local owner does so on the early returns, while connection_ stays null.
    std::unique_ptr<xcb_connection_t, Disconnect> connection(
        xcb_connect(display.isEmpty() ? nullptr : name.constData(), &screenNumber));
    if (xcb_connection_has_error(connection.get()))
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    // Steps to the screen that the display name selects: for ":1.2" screenNumber is 2, so two
    // steps. The rem test stops at the end of the list.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        return;
    root_ = screens.data->root;
    // Must come before the atom() calls, which talk through connection_.
    connection_ = std::move(connection);
    pidAtom_ = atom("_NET_WM_PID");
    protocolsAtom_ = atom("WM_PROTOCOLS");
    deleteAtom_ = atom("WM_DELETE_WINDOW");
    nameAtom_ = atom("_NET_WM_NAME");
    utf8Atom_ = atom("UTF8_STRING");
}

// The 0 argument (only_if_exists) makes the server create an unknown atom, so XCB_ATOM_NONE comes
// back only when the request itself fails.
xcb_atom_t X11Windows::atom(const char* name) const {
    const auto reply = own(xcb_intern_atom_reply(
        connection_.get(),
        xcb_intern_atom(connection_.get(), 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

QString X11Windows::title(xcb_window_t window) const {
    xcb_connection_t* c = connection_.get();
    auto reply = own(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, nameAtom_, utf8Atom_, 0, 1024), nullptr));
    // A window without a UTF-8 _NET_WM_NAME gives a reply of length 0, not a null one, so both
    // cases lead to the older WM_NAME. The limit of 1024 counts 32-bit units, that is 4096 bytes.
    if (!reply || xcb_get_property_value_length(reply.get()) == 0)
        reply = own(xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 1024),
            nullptr));
    if (!reply)
        return QString();
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

QList<X11Windows::Window> X11Windows::windowsOf(qint64 pid) const {
    QList<Window> found;
    if (!connected())
        return found;
    xcb_connection_t* c = connection_.get();
    const auto tree = own(xcb_query_tree_reply(c, xcb_query_tree(c, root_), nullptr));
    if (!tree)
        return found;
    // The array lies inside the reply, so tree has to live as long as the loop.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t window = children[i];
        const auto attributes =
            own(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
        // A window can vanish after the tree was read; its reply is then null and it is skipped.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        const auto owner = own(xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        // The length is 0 if the property is absent or of another type. Only a value of exactly
        // four bytes may be read as the uint32_t below.
        if (!owner || xcb_get_property_value_length(owner.get()) != 4)
            continue;
        if (*static_cast<const uint32_t*>(xcb_get_property_value(owner.get())) != pid)
            continue;
        found.append({window, title(window)});
    }
    return found;
}

void X11Windows::close(xcb_window_t window) const {
    if (!connected())
        return;
    // Zeroes the data fields that the message doesn't use.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = protocolsAtom_;
    event.data.data32[0] = deleteAtom_;
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    xcb_send_event(connection_.get(), 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    // No reply is awaited here, so without the flush the request could stay in XCB's output
    // buffer.
    xcb_flush(connection_.get());
}

}  // namespace reelvista::test

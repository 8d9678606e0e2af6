// The X11 window manager's view of the program's windows, read and asked through the X
// connection Qt already holds.
#include "ui/desktop/X11Desktop.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace x11 {

namespace {

// Answers questions about windows by sending a request to the X server and waiting for its reply,
// so an answer is a fresh reading and costs at least one round trip. The public functions get Qt's
// connection, turn a QWindow into its X id and then read a property, the window tree or the
// geometry. A null connection, a missing id or a failed reply ends in false, an empty optional or
// no action. Replies are malloc'ed by xcb and owned by Reply, which frees them on each return
// path. The only state kept between calls is the atom cache.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// The connection belongs to Qt: callers borrow it, must not disconnect it, and must check for
// null, which is what they get on any platform but xcb.
xcb_connection_t* connection()
{
    if (!Active())
        return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Turns a name into the server's number for it, asking once per name. Atoms stay valid as long as
// the server runs, so the cache outlives a change of window manager.
xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    static QHash<QByteArray, xcb_atom_t> s_atoms;
    const QByteArray key(name);
    if (const auto it = s_atoms.constFind(key); it != s_atoms.cend())
        return *it;
    // The 0 means "create it if missing", so XCB_ATOM_NONE comes back only when the request itself
    // fails.
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, key.size(), key.constData()), nullptr));
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    // A failure is not cached, so the next call asks the server again.
    if (value != XCB_ATOM_NONE)
        s_atoms.insert(key, value);
    return value;
}

xcb_window_t rootWindow(xcb_connection_t* c)
{
    // Read from the setup data received on connecting, without a round trip. Only the first X
    // screen is considered.
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    return screens.rem > 0 ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

// The 32-bit items of a window's property; empty when the window or the property is missing.
std::vector<quint32> items(xcb_connection_t* c, xcb_window_t window, const char* property)
{
    const xcb_atom_t name = atom(c, property);
    if (name == XCB_ATOM_NONE || window == XCB_WINDOW_NONE)
        return {};
    // XCB_ATOM_ANY accepts whatever type the property has, so the format check below is what
    // guards the cast to 32-bit items.
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, XCB_ATOM_ANY, 0, 256), nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes: 16 bytes give 4 items. The items are copied because the reply
    // is freed on return.
    return std::vector<quint32>(data, data + xcb_get_property_value_length(reply.get()) / 4);
}

// The window's X id, without making one for a window that has none yet.
xcb_window_t idOf(const QWindow* window)
{
    return window && window->handle() ? static_cast<xcb_window_t>(window->winId())
                                      : xcb_window_t(XCB_WINDOW_NONE);
}

} // namespace

bool Active() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

bool WindowManagerRunning()
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    const std::vector<quint32> announced = items(c, rootWindow(c), "_NET_SUPPORTING_WM_CHECK");
    if (announced.empty())
        return false;
    // The announcing window names itself while its window manager lives.
    const std::vector<quint32> self = items(c, announced.front(), "_NET_SUPPORTING_WM_CHECK");
    // The second read tells a live window manager from a dead one: if the announcing window is
    // gone, the read fails and self is empty. Comparing the ids also rejects an id that has since
    // been reused by a window that does not name itself.
    return !self.empty() && self.front() == announced.front();
}

bool WindowManagerKeepsActiveWindow()
{
    xcb_connection_t* c = connection();
    if (!c || !WindowManagerRunning())
        return false;
    const xcb_atom_t active = atom(c, "_NET_ACTIVE_WINDOW");
    // The property is a list of atoms, so support is tested by looking for the atom's number in
    // it.
    const std::vector<quint32> supported = items(c, rootWindow(c), "_NET_SUPPORTED");
    return std::find(supported.cbegin(), supported.cend(), active) != supported.cend();
}

bool WindowManagerIgnoresPlaces()
{
    xcb_connection_t* c = connection();
    if (!c || !WindowManagerRunning())
        return false;
    const std::vector<quint32> announced = items(c, rootWindow(c), "_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t name = atom(c, "_NET_WM_NAME");
    if (announced.empty() || name == XCB_ATOM_NONE)
        return false;
    // Read here rather than through items(), which accepts only 32-bit data, while a name is 8-bit
    // text. The length counts four-byte units, so 64 allows up to 256 bytes.
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, announced.front(), name, XCB_ATOM_ANY, 0, 64), nullptr));
    if (!reply || reply->format != 8)
        return false;
    // The property's bytes need not end in a zero, so the length is passed explicitly.
    const QByteArray wmName(static_cast<const char*>(xcb_get_property_value(reply.get())),
                            xcb_get_property_value_length(reply.get()));
    return wmName == "Weston WM";
}

bool Reparented(const QWindow* window)
{
    xcb_connection_t* c = connection();
    const xcb_window_t id = idOf(window);
    if (!c || id == XCB_WINDOW_NONE)
        return false;
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr));
    // A failed query counts as not framed.
    return tree && tree->parent != tree->root;
}

bool Destroyed(const QWindow* window)
{
    xcb_connection_t* c = connection();
    const xcb_window_t id = idOf(window);
    if (!c || id == XCB_WINDOW_NONE)
        return false;
    xcb_generic_error_t* error = nullptr;
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), &error));
    // A missing reply alone proves nothing, since a broken connection gives none either. Only the
    // server's BadWindow error says that the id no longer exists.
    const bool gone = !attributes && error && error->error_code == XCB_WINDOW;
    // Having asked for the error, the caller owns it; free accepts the null left when there was
    // none.
    std::free(error);
    return gone;
}

bool Unmapped(const QWindow* window)
{
    xcb_connection_t* c = connection();
    const xcb_window_t id = idOf(window);
    if (!c || id == XCB_WINDOW_NONE)
        return false;
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
    // A mapped window inside an unmapped parent is reported as unviewable, not unmapped, and so
    // gives false here.
    return attributes && attributes->map_state == XCB_MAP_STATE_UNMAPPED;
}

std::optional<QPoint> InsideTopLeft(const QWindow* window)
{
    xcb_connection_t* c = connection();
    const xcb_window_t id = idOf(window);
    const QScreen* screen = window ? window->screen() : nullptr;
    if (!c || id == XCB_WINDOW_NONE || !screen)
        return std::nullopt;
    // Translates the window's own point (0, 0) into root coordinates, which works at whatever
    // depth the window is nested in frames.
    const Reply<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, rootWindow(c), 0, 0), nullptr));
    if (!at)
        return std::nullopt;
    // Qt scales each screen about its own top-left corner, which stays where it is natively.
    const QPoint origin = screen->geometry().topLeft();
    // Only the distance from the screen's corner is scaled. With the corner at x 1920, a ratio of
    // 2 and a native x of 2120, the result is 1920 + 200 / 2 = 2020.
    const qreal ratio = window->devicePixelRatio();
    return origin +
           QPoint(qRound((at->dst_x - origin.x()) / ratio), qRound((at->dst_y - origin.y()) / ratio));
}

std::optional<QMargins> FrameExtents(const QWindow* window)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return std::nullopt;
    const xcb_window_t id = idOf(window);
    const qreal ratio = window->devicePixelRatio();
    const auto logical = [ratio](int v) { return qRound(v / ratio); };
    // Left, right, top, bottom.
    const std::vector<quint32> extents = items(c, id, "_NET_FRAME_EXTENTS");
    // The property's order differs from that of QMargins, which takes left, top, right, bottom;
    // hence the indices 0, 2, 1, 3.
    if (extents.size() == 4)
        return QMargins(logical(int(extents[0])), logical(int(extents[2])), logical(int(extents[1])),
                        logical(int(extents[3])));
    // A window manager that sets no extents (weston's): the frame window the window sits in.
    if (id == XCB_WINDOW_NONE)
        return std::nullopt;
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr));
    if (!tree || tree->parent == tree->root)
        return std::nullopt;
    const Reply<xcb_get_geometry_reply_t> inside(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    const Reply<xcb_get_geometry_reply_t> frame(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, tree->parent), nullptr));
    if (!inside || !frame)
        return std::nullopt;
    // A window's x and y are relative to its parent, so here they are the left and top borders
    // themselves. An inside of 800x600 at (5, 35) in a frame of 810x640 leaves 5 on the right and
    // 5 at the bottom.
    const int left = inside->x;
    const int top = inside->y;
    const int right = frame->width - inside->width - left;
    const int bottom = frame->height - inside->height - top;
    // A window reaching beyond its parent cannot be described by borders, so no frame is reported.
    if (left < 0 || top < 0 || right < 0 || bottom < 0)
        return std::nullopt;
    return QMargins(logical(left), logical(top), logical(right), logical(bottom));
}

bool PointerButtonDown()
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    const Reply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, rootWindow(c)), nullptr));
    // The mask also carries modifier keys such as Shift, so the button bits must be picked out.
    constexpr quint16 AnyButton =
        XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 | XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;
    return pointer && (pointer->mask & AnyButton) != 0;
}

bool Iconic(const QWindow* window)
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    constexpr quint32 IconicState = 3;
    // A window without an id gives an empty list, and so false. The state is the first item of
    // WM_STATE.
    const std::vector<quint32> state = items(c, idOf(window), "WM_STATE");
    return !state.empty() && state.front() == IconicState;
}

bool KeptAbove(const QWindow* window)
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    const xcb_atom_t above = atom(c, "_NET_WM_STATE_ABOVE");
    for (const quint32 state : items(c, idOf(window), "_NET_WM_STATE")) {
        if (state == above)
            return true;
    }
    return false;
}

void ForgetFramesOfDeadWindowManager(const QList<QWindow*>& windows)
{
    xcb_connection_t* c = connection();
    // While a window manager runs the extents are its own to keep, so they are left alone.
    if (!c || WindowManagerRunning())
        return;
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    for (const QWindow* window : windows) {
        if (const xcb_window_t id = idOf(window); id != XCB_WINDOW_NONE && extents != XCB_ATOM_NONE)
            xcb_delete_property(c, id, extents);
    }
    // Deleting a property brings no reply to wait for, so without a flush the requests could sit
    // in the output buffer.
    xcb_flush(c);
}

void ToCurrentDesktop(QWindow* window)
{
    xcb_connection_t* c = connection();
    const xcb_window_t id = idOf(window);
    if (!c || id == XCB_WINDOW_NONE)
        return;
    const xcb_window_t root = rootWindow(c);
    const std::vector<quint32> current = items(c, root, "_NET_CURRENT_DESKTOP");
    const std::vector<quint32> own = items(c, id, "_NET_WM_DESKTOP");
    constexpr quint32 AllDesktops = 0xFFFFFFFF;
    // Nothing is sent if either desktop is unknown, if they already match, or if the window is
    // shown on all desktops, where a move would pin it to one.
    if (current.empty() || own.empty() || own.front() == current.front() || own.front() == AllDesktops)
        return;
    // Zeroed first, so the data fields not set below go out as 0.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = atom(c, "_NET_WM_DESKTOP");
    // With the learner on desktop 2 and the window on desktop 0, this carries 2.
    message.data.data32[0] = current.front();
    message.data.data32[1] = 1; // asked by an application
    // Sent to the root window with the substructure masks, because that is where a window manager
    // listens for such requests. Whether and when the window moves is up to it; this function does
    // not wait.
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

} // namespace x11

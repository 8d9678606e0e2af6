// The X11 window managers, read and asked through the X connection Qt already holds.
#include "ui/desktop/X11WindowManagers.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLayout>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtMath>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "ui/desktop/WestonXwm.h"

namespace x11 {

namespace {

// A window manager frames a window mapped minimised within tens of milliseconds.
constexpr int StandInAtMostMs = 2000;

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

xcb_connection_t* connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    static QHash<QByteArray, xcb_atom_t> s_atoms;
    const QByteArray key(name);
    if (const auto it = s_atoms.constFind(key); it != s_atoms.cend())
        return *it;
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, key.size(), key.constData()), nullptr));
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    if (value != XCB_ATOM_NONE)
        s_atoms.insert(key, value);
    return value;
}

xcb_window_t rootWindow(xcb_connection_t* c)
{
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    return screens.rem > 0 ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

// The 32-bit items of a window's property; empty when the window or the property is missing.
std::vector<quint32> items(xcb_connection_t* c, xcb_window_t window, const char* property)
{
    const xcb_atom_t name = atom(c, property);
    if (name == XCB_ATOM_NONE || window == XCB_WINDOW_NONE)
        return {};
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, XCB_ATOM_ANY, 0, 256), nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    return std::vector<quint32>(data, data + xcb_get_property_value_length(reply.get()) / 4);
}

// The window's X id, without making one for a window that has none yet.
xcb_window_t idOf(const QWindow* window)
{
    return window && window->handle() ? static_cast<xcb_window_t>(window->winId())
                                      : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_window_t idOf(const QWidget* window) { return idOf(window->windowHandle()); }

// The window a window manager announces itself with on the root window, while it lives: one
// that died leaves its announcement, and the frame extents it set, behind.
xcb_window_t runningWindowManager(xcb_connection_t* c)
{
    const std::vector<quint32> announced = items(c, rootWindow(c), "_NET_SUPPORTING_WM_CHECK");
    if (announced.empty())
        return XCB_WINDOW_NONE;
    // The announcing window names itself while its window manager lives.
    const std::vector<quint32> self = items(c, announced.front(), "_NET_SUPPORTING_WM_CHECK");
    return !self.empty() && self.front() == announced.front() ? announced.front()
                                                              : xcb_window_t(XCB_WINDOW_NONE);
}

QByteArray nameOf(xcb_connection_t* c, xcb_window_t announcer)
{
    const xcb_atom_t name = atom(c, "_NET_WM_NAME");
    if (announcer == XCB_WINDOW_NONE || name == XCB_ATOM_NONE)
        return {};
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, announcer, name, XCB_ATOM_ANY, 0, 64), nullptr));
    if (!reply || reply->format != 8)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

// The frame extents a window manager set on a window, in Qt's pixels.
std::optional<QMargins> extentsOf(xcb_connection_t* c, xcb_window_t id, qreal ratio)
{
    // Left, right, top, bottom.
    const std::vector<quint32> extents = items(c, id, "_NET_FRAME_EXTENTS");
    if (extents.size() != 4)
        return std::nullopt;
    const auto logical = [ratio](quint32 v) { return qRound(int(v) / ratio); };
    return QMargins(logical(extents[0]), logical(extents[2]), logical(extents[1]), logical(extents[3]));
}

bool hasState(xcb_connection_t* c, xcb_window_t id, const char* state)
{
    const xcb_atom_t wanted = atom(c, state);
    for (const quint32 item : items(c, id, "_NET_WM_STATE")) {
        if (item == wanted)
            return true;
    }
    return false;
}

// Puts `state` on the window or takes it off. A window the window manager has taken is asked
// for through the window manager; one it has not (not yet mapped, or none runs) carries it
// in the property it is mapped with, which Qt keeps when it maps the window.
void setState(xcb_connection_t* c, xcb_window_t id, const char* state, bool on)
{
    if (id == XCB_WINDOW_NONE || hasState(c, id, state) == on)
        return;
    const xcb_atom_t wanted = atom(c, state);
    if (!items(c, id, "WM_STATE").empty()) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = atom(c, "_NET_WM_STATE");
        message.data.data32[0] = on ? 1 : 0; // add or remove
        message.data.data32[1] = wanted;
        message.data.data32[3] = 1; // asked by an application
        xcb_send_event(c, 0, rootWindow(c),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    } else {
        std::vector<quint32> states = items(c, id, "_NET_WM_STATE");
        if (on)
            states.push_back(wanted);
        else
            states.erase(std::remove(states.begin(), states.end(), wanted), states.end());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                            static_cast<quint32>(states.size()), states.data());
    }
    xcb_flush(c);
}

// The child of the root window that holds `id`: the window manager's frame, or the window.
xcb_window_t topLevelOf(xcb_connection_t* c, xcb_window_t id)
{
    for (int depth = 0; id != XCB_WINDOW_NONE && depth < 16; ++depth) {
        const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr));
        if (!tree)
            return XCB_WINDOW_NONE;
        if (tree->parent == tree->root)
            return id;
        id = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

bool iconic(xcb_connection_t* c, xcb_window_t id)
{
    constexpr quint32 IconicState = 3;
    const std::vector<quint32> state = items(c, id, "WM_STATE");
    return !state.empty() && state.front() == IconicState;
}

// On another desktop than the learner's: the desktop it is on, and the learner's.
std::optional<std::pair<quint32, quint32>> otherDesktop(xcb_connection_t* c, xcb_window_t id)
{
    const std::vector<quint32> current = items(c, rootWindow(c), "_NET_CURRENT_DESKTOP");
    const std::vector<quint32> own = items(c, id, "_NET_WM_DESKTOP");
    constexpr quint32 AllDesktops = 0xFFFFFFFF;
    if (current.empty() || own.empty() || own.front() == current.front() || own.front() == AllDesktops)
        return std::nullopt;
    return std::make_pair(own.front(), current.front());
}

// Each hand-over shows the next window before it hides the last, and most windows share one
// caption. KWin numbers a window mapped while another window of the program with its caption is
// up (":::Sorami [Hiragana and Katakana]::: <2>") and keeps the number until the title changes.
// So a window about to be mapped beside others of its caption has them carry a mark the window
// manager tells apart (a blank braille cell: printable, drawn as nothing), from before the new
// window is mapped until they are alone with their caption again or shown anew. The windows'
// own titles, which screen readers read, never change.
const QChar TitleMark(0x2800);

QSet<QWidget*>& titleMarked()
{
    static QSet<QWidget*> s_marked;
    return s_marked;
}

void setMarked(QWidget* window, bool marked)
{
    if (window->windowHandle() == nullptr)
        return;
    if (marked) {
        if (!titleMarked().contains(window))
            QObject::connect(window, &QObject::destroyed, [window] { titleMarked().remove(window); });
        titleMarked().insert(window);
    } else {
        titleMarked().remove(window);
    }
    window->windowHandle()->setTitle(marked ? window->windowTitle() + TitleMark : window->windowTitle());
}

} // namespace

std::unique_ptr<desktop::WindowSystem> ForWindowManagerRunning()
{
    xcb_connection_t* c = connection();
    const xcb_window_t announcer = c ? runningWindowManager(c) : xcb_window_t(XCB_WINDOW_NONE);
    QByteArray name = c ? nameOf(c, announcer) : QByteArray();
    if (IsWestonXwm(name))
        return std::make_unique<WestonXwm>(std::move(name));
    return std::make_unique<X11WindowManagers>(announcer != XCB_WINDOW_NONE, std::move(name));
}

X11WindowManagers::X11WindowManagers(bool running, QByteArray name)
    : m_running(running), m_name(std::move(name))
{
    if (qApp)
        qApp->installNativeEventFilter(this);
    // The root window's size, followed from its ConfigureNotify, added to what Qt hears of it.
    if (xcb_connection_t* c = connection()) {
        const xcb_window_t root = rootWindow(c);
        const Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr));
        const Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr));
        if (attributes && geometry) {
            const quint32 events = attributes->your_event_mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &events);
            xcb_flush(c);
            m_root = QSize(geometry->width, geometry->height);
        }
        if (m_running) {
            const xcb_atom_t active = atom(c, "_NET_ACTIVE_WINDOW");
            const std::vector<quint32> supported = items(c, root, "_NET_SUPPORTED");
            m_activates = std::find(supported.cbegin(), supported.cend(), active) != supported.cend();
            const xcb_atom_t request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
            m_tellsFrames = std::find(supported.cbegin(), supported.cend(), request) != supported.cend();
            const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
            m_setsExtents = std::find(supported.cbegin(), supported.cend(), extents) != supported.cend();
        }
    }
    // A window manager that died leaves the frame extents it set on every window of the
    // program, and Qt reads them as the windows' frames: with none running, they go.
    xcb_connection_t* c = connection();
    if (c && !m_running) {
        const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
        for (const QWindow* window : QGuiApplication::topLevelWindows()) {
            if (const xcb_window_t id = idOf(window); id != XCB_WINDOW_NONE && extents != XCB_ATOM_NONE)
                xcb_delete_property(c, id, extents);
        }
        xcb_flush(c);
    }
}

X11WindowManagers::~X11WindowManagers()
{
    if (qApp)
        qApp->removeNativeEventFilter(this);
    m_standIns.clear();
}

// --- what the coordinator tells it ------------------------------------------------------

void X11WindowManagers::AboutToShow(QWidget* window, const QList<QWidget*>& shown)
{
    if (titleMarked().contains(window))
        setMarked(window, false);
    for (QWidget* other : shown) {
        if (other != window && !titleMarked().contains(other) &&
            other->windowTitle() == window->windowTitle())
            setMarked(other, true);
    }
}

void X11WindowManagers::Hidden(QWidget*, const QList<QWidget*>& shown)
{
    const QSet<QWidget*> marked = titleMarked();
    for (QWidget* window : marked) {
        if (!window->isVisible())
            continue; // hidden, it keeps the mark until it is shown again
        bool alone = true;
        for (QWidget* other : shown)
            alone = alone && (other == window || other->windowTitle() != window->windowTitle());
        if (alone)
            setMarked(window, false);
    }
}

void X11WindowManagers::KeepAbove(QWidget* overlay, const QList<QWidget*>& locked)
{
    // A locked window the learner set "Always on top" would stand in front of the window that
    // locks it: that window is kept on top as well, while the other is. Kept below by anyone, it
    // would stay behind whatever is raised. Asked of the window manager as states of the
    // overlay's own: a window flag of Qt's would be lost when Qt makes the native window anew.
    xcb_connection_t* c = connection();
    if (!c)
        return;
    bool lockedAbove = false;
    for (QWidget* window : locked) {
        if (window->isVisible() && hasState(c, idOf(window), "_NET_WM_STATE_ABOVE"))
            lockedAbove = true;
    }
    const xcb_window_t id = static_cast<xcb_window_t>(overlay->winId());
    setState(c, id, "_NET_WM_STATE_ABOVE", lockedAbove);
    setState(c, id, "_NET_WM_STATE_BELOW", false);
}

void X11WindowManagers::BringForward(QWidget* overlay)
{
    // Sent to another desktop, it would stay out of sight while the windows it locks wait.
    xcb_connection_t* c = connection();
    const xcb_window_t id = idOf(overlay);
    if (c && id != XCB_WINDOW_NONE) {
        if (const auto desktops = otherDesktop(c, id)) {
            xcb_client_message_event_t message{};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = id;
            message.type = atom(c, "_NET_WM_DESKTOP");
            message.data.data32[0] = desktops->second;
            message.data.data32[1] = 1; // asked by an application
            xcb_send_event(c, 0, rootWindow(c),
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&message));
            xcb_flush(c);
        }
    }
    WindowSystem::BringForward(overlay);
}

bool X11WindowManagers::Minimised(const QWidget* window) const
{
    xcb_connection_t* c = connection();
    return window->isMinimized() || (c && iconic(c, idOf(window)));
}

bool X11WindowManagers::InFront(const QWidget* overlay, const QList<QWidget*>& windows) const
{
    xcb_connection_t* c = connection();
    if (!c || overlay->windowHandle() == nullptr)
        return true;
    // On another desktop it stands in front of nothing the learner sees.
    if (otherDesktop(c, idOf(overlay)))
        return false;
    const xcb_window_t root = rootWindow(c);
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!tree)
        return true;
    // The root window's children, bottom first.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const xcb_window_t* end = children + xcb_query_tree_children_length(tree.get());
    const auto* front = std::find(children, end, topLevelOf(c, idOf(overlay)));
    if (front == end)
        return true;
    for (const QWidget* window : windows) {
        if (window == overlay || !window->isVisible() || window->windowHandle() == nullptr)
            continue;
        if (std::find(front + 1, end, topLevelOf(c, idOf(window))) != end)
            return false;
    }
    return true;
}

bool X11WindowManagers::Unmapped(const QWidget* window) const
{
    xcb_connection_t* c = connection();
    const xcb_window_t id = idOf(window);
    if (!c || id == XCB_WINDOW_NONE)
        return false;
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_UNMAPPED;
}

// --- what placement asks ----------------------------------------------------------------

void X11WindowManagers::Expect(QWidget* window)
{
    // The first framed window shown has no frame of another to go by: placed without one, it
    // would come out a title bar off and be moved as soon as it is framed, under the learner's
    // eyes. A window manager tells the frame it will give a window not yet mapped when asked
    // (_NET_REQUEST_FRAME_EXTENTS, answered with the window's _NET_FRAME_EXTENTS); where it names
    // no such request among what it supports, it frames a window mapped minimised all the same,
    // without showing it. A window manager that places windows anew as it pleases has no use for
    // either.
    xcb_connection_t* c = connection();
    if (!c || !m_running || !KeepsPlaces() || window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return;
    // Asked through a bare stand-in of the same kind, not through the window itself: the widget's
    // own native window made now would bring its backing store and the application icon
    // converted in every size for the X property, and laying the widget out to size it would
    // polish it and lay out its texts, all of it held from the splash window's first frame on. A
    // window manager frames a window by its kind, its flags and whether it can be resized (one of
    // a fixed size gets no grip to resize it by), not by its size or its icon: whether it is fixed
    // is read from what its layout is told, and the stand-in's icon is one pixel.
    for (const StandIn& standIn : m_standIns) {
        if (standIn.window == window)
            return;
    }
    const QLayout* layout = window->layout();
    const bool fixed = (layout && layout->sizeConstraint() == QLayout::SetFixedSize) ||
                       window->minimumSize() == window->maximumSize();
    auto asking = std::make_unique<QWindow>();
    asking->setFlags(window->windowFlags());
    asking->resize(window->size());
    asking->setMinimumSize(fixed ? window->size() : window->minimumSize());
    asking->setMaximumSize(fixed ? window->size() : window->maximumSize());
    QPixmap pixel(1, 1);
    pixel.fill(Qt::transparent);
    asking->setIcon(QIcon(pixel));
    asking->create();
    const xcb_window_t id = idOf(asking.get());
    if (id == XCB_WINDOW_NONE)
        return;
    if (m_tellsFrames) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
        xcb_send_event(c, 0, rootWindow(c),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    } else {
        // Minimised from its first map, and in no task bar or pager meanwhile.
        constexpr quint32 StateHint = 2;
        constexpr quint32 IconicState = 3;
        const quint32 hints[9] = {StateHint, 0, IconicState, 0, 0, 0, 0, 0, 0};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
        const xcb_atom_t states[2] = {atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                                      atom(c, "_NET_WM_STATE_SKIP_PAGER")};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 2,
                            states);
        xcb_map_window(c, id);
    }
    xcb_flush(c);
    m_standIns.push_back({window, std::move(asking)});
    QObject::connect(window, &QObject::destroyed, &m_context,
                     [this, window] { m_framesToCome.remove(window); });
    // A window manager that answers neither leaves the window to be placed as before.
    QTimer::singleShot(StandInAtMostMs, &m_context, [this, id] { EndStandIn(id); });
}

void X11WindowManagers::StandInFramed(quint32 standIn)
{
    xcb_connection_t* c = connection();
    const auto found = std::find_if(m_standIns.cbegin(), m_standIns.cend(),
                                    [standIn](const StandIn& s) { return idOf(s.asking.get()) == standIn; });
    if (c && found != m_standIns.cend() && found->window) {
        if (const auto frame = extentsOf(c, standIn, found->asking->devicePixelRatio()))
            m_framesToCome.insert(found->window, *frame);
        // Placement hears of it as of the window's own frame extents.
        PropertyChanged(found->window, atom(c, "_NET_FRAME_EXTENTS"));
    }
    EndStandIn(standIn);
}

void X11WindowManagers::EndStandIn(quint32 standIn)
{
    std::erase_if(m_standIns, [standIn](const StandIn& s) { return idOf(s.asking.get()) == standIn; });
}

bool X11WindowManagers::IsStandIn(quint32 id) const
{
    return std::any_of(m_standIns.cbegin(), m_standIns.cend(),
                       [id](const StandIn& s) { return idOf(s.asking.get()) == id; });
}

QRect X11WindowManagers::FreeArea(const QScreen* screen) const
{
    QRect free = WindowSystem::FreeArea(screen);
    if (!m_root.isValid())
        return free;
    // Qt scales each screen about its own top-left corner, which stays where it is natively.
    const QPoint origin = screen->geometry().topLeft();
    const qreal ratio = screen->devicePixelRatio();
    const QRect shown(origin, QSize(qFloor((m_root.width() - origin.x()) / ratio),
                                    qFloor((m_root.height() - origin.y()) / ratio)));
    return free.intersected(shown.isValid() ? shown : QRect(origin, QSize(1, 1)));
}

QMargins X11WindowManagers::FrameToCome(const QWidget* window) const
{
    xcb_connection_t* c = connection();
    if (!c || !Frames())
        return {};
    if (const auto learnt = m_framesToCome.constFind(window); learnt != m_framesToCome.cend())
        return *learnt;
    if (window->windowHandle() == nullptr)
        return {};
    return extentsOf(c, idOf(window), window->windowHandle()->devicePixelRatio()).value_or(QMargins());
}

QMargins X11WindowManagers::FrameNow(const QWidget* window) const
{
    // A window manager that died, or that was replaced, leaves its frame extents on the window,
    // and Qt takes them for the frame; out of a frame the window has none.
    if (!m_running || !Reparented(window))
        return {};
    const QMargins frame = window->windowHandle()->frameMargins();
    // KWin puts a window it has just taken into a frame of one pixel first, and Qt reads that
    // as a frame smaller than the window: no frame yet.
    if (frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0)
        return {};
    // Qt, asked before the window manager has named the frame, measures the frame window and
    // keeps the figure a while: metacity's frame window has invisible borders beyond the frame.
    // Where the window manager names frames, the frame counts only once the two agree.
    if (xcb_connection_t* c = connection(); m_setsExtents && c) {
        const std::optional<QMargins> named =
            extentsOf(c, idOf(window), window->windowHandle()->devicePixelRatio());
        const auto near = [](int a, int b) { return std::abs(a - b) <= 1; };
        if (!named || !near(named->left(), frame.left()) || !near(named->top(), frame.top()) ||
            !near(named->right(), frame.right()) || !near(named->bottom(), frame.bottom()))
            return {};
    }
    return frame;
}

std::optional<QPoint> X11WindowManagers::InsideOnScreen(const QWidget* widget) const
{
    xcb_connection_t* c = connection();
    const QWindow* window = widget->windowHandle();
    const xcb_window_t id = idOf(window);
    const QScreen* screen = window ? window->screen() : nullptr;
    if (!c || id == XCB_WINDOW_NONE || !screen)
        return std::nullopt;
    const Reply<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, rootWindow(c), 0, 0), nullptr));
    if (!at)
        return std::nullopt;
    // Qt scales each screen about its own top-left corner, which stays where it is natively.
    const QPoint origin = screen->geometry().topLeft();
    const qreal ratio = window->devicePixelRatio();
    return origin +
           QPoint(qRound((at->dst_x - origin.x()) / ratio), qRound((at->dst_y - origin.y()) / ratio));
}

bool X11WindowManagers::PointerHeld() const
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    const Reply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, rootWindow(c)), nullptr));
    constexpr quint16 AnyButton =
        XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 | XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;
    return pointer && (pointer->mask & AnyButton) != 0;
}

bool X11WindowManagers::Reparented(const QWidget* window) const
{
    xcb_connection_t* c = connection();
    const xcb_window_t id = idOf(window);
    if (!c || id == XCB_WINDOW_NONE)
        return false;
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr));
    return tree && tree->parent != tree->root;
}

void X11WindowManagers::TellQtItsPlace(QWidget* widget, QPoint)
{
    // The server's own reading, in its pixels, is what is sent.
    xcb_connection_t* c = connection();
    const xcb_window_t id = idOf(widget);
    if (!c || id == XCB_WINDOW_NONE)
        return;
    const Reply<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, rootWindow(c), 0, 0), nullptr));
    const Reply<xcb_get_geometry_reply_t> size(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    if (!at || !size)
        return;
    // In root coordinates, as a synthetic ConfigureNotify carries them; sent to the window's
    // own StructureNotify, which only this program listens to.
    xcb_configure_notify_event_t moved{};
    moved.response_type = XCB_CONFIGURE_NOTIFY;
    moved.event = id;
    moved.window = id;
    moved.above_sibling = XCB_WINDOW_NONE;
    moved.x = at->dst_x;
    moved.y = at->dst_y;
    moved.width = size->width;
    moved.height = size->height;
    moved.border_width = size->border_width;
    xcb_send_event(c, 0, id, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&moved));
    xcb_flush(c);
}

std::optional<QMargins> X11WindowManagers::FrameFromParent(const QWidget* widget) const
{
    xcb_connection_t* c = connection();
    const xcb_window_t id = idOf(widget);
    if (!c || id == XCB_WINDOW_NONE)
        return std::nullopt;
    const qreal ratio = widget->windowHandle()->devicePixelRatio();
    const auto logical = [ratio](int v) { return qRound(v / ratio); };
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr));
    if (!tree || tree->parent == tree->root)
        return std::nullopt;
    const Reply<xcb_get_geometry_reply_t> inside(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    const Reply<xcb_get_geometry_reply_t> frame(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, tree->parent), nullptr));
    if (!inside || !frame)
        return std::nullopt;
    const int left = inside->x;
    const int top = inside->y;
    const int right = frame->width - inside->width - left;
    const int bottom = frame->height - inside->height - top;
    if (left < 0 || top < 0 || right < 0 || bottom < 0)
        return std::nullopt;
    return QMargins(logical(left), logical(top), logical(right), logical(bottom));
}

// --- the server's events ----------------------------------------------------------------

QWidget* X11WindowManagers::ClientWindow(quint32 id) const
{
    if (const auto frame = m_frames.constFind(id); frame != m_frames.cend())
        return frame->data();
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->windowHandle() && idOf(window) == id)
            return window;
    }
    return nullptr;
}

void X11WindowManagers::Later(QWidget* window, std::function<void(QWidget*)> step)
{
    // Not while Qt is still handling the event that told of it.
    QPointer<QWidget> target(window);
    QMetaObject::invokeMethod(
        &m_context,
        [target, step = std::move(step)] {
            if (target)
                step(target);
        },
        Qt::QueuedConnection);
}

void X11WindowManagers::WindowMoved(QWidget* window) { emit desktop::Events().Moved(window); }

void X11WindowManagers::WindowManagerMayHaveChanged()
{
    QMetaObject::invokeMethod(
        &m_context,
        [this] {
            xcb_connection_t* c = connection();
            if (!c)
                return;
            const xcb_window_t announcer = runningWindowManager(c);
            if ((announcer != XCB_WINDOW_NONE) == m_running && nameOf(c, announcer) == m_name)
                return;
            // Not from inside this window system, which goes.
            QMetaObject::invokeMethod(
                qApp, [] { desktop::ChooseAgain(); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void X11WindowManagers::PropertyChanged(QWidget* window, quint32 property)
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    if (property == atom(c, "_NET_FRAME_EXTENTS")) {
        Later(window, [this](QWidget* w) { WindowMoved(w); });
    } else if (property == atom(c, "WM_STATE")) {
        Later(window, [](QWidget* w) {
            xcb_connection_t* now = connection();
            if (now && w->isVisible() && iconic(now, idOf(w)))
                emit desktop::Events().ChangedFromOutside(w, desktop::OutsideChange::Minimised);
        });
    } else if (property == atom(c, "_NET_WM_STATE")) {
        Later(window, [](QWidget* w) {
            xcb_connection_t* now = connection();
            if (!now || !w->isVisible())
                return;
            if (hasState(now, idOf(w), "_NET_WM_STATE_ABOVE"))
                emit desktop::Events().ChangedFromOutside(w, desktop::OutsideChange::KeptAbove);
            if (hasState(now, idOf(w), "_NET_WM_STATE_BELOW"))
                emit desktop::Events().ChangedFromOutside(w, desktop::OutsideChange::KeptBelow);
        });
    } else if (property == atom(c, "_NET_WM_DESKTOP")) {
        Later(window, [](QWidget* w) {
            xcb_connection_t* now = connection();
            if (now && w->isVisible() && otherDesktop(now, idOf(w)))
                emit desktop::Events().ChangedFromOutside(w, desktop::OutsideChange::OtherDesktop);
        });
    }
}

bool X11WindowManagers::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
    case XCB_DESTROY_NOTIFY: {
        const auto* notify = static_cast<const xcb_destroy_notify_event_t*>(message);
        m_frames.remove(notify->window);
        QWidget* window = notify->event == notify->window ? ClientWindow(notify->window) : nullptr;
        if (window == nullptr || !window->isVisible())
            break;
        // Qt itself may have replaced the window's native window since (a change of its
        // flags); only a window whose native window is gone counts.
        const xcb_window_t gone = notify->window;
        Later(window, [gone](QWidget* w) {
            xcb_connection_t* c = connection();
            if (!c || !w->isVisible() || idOf(w) != gone)
                return;
            xcb_generic_error_t* error = nullptr;
            const Reply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, gone), &error));
            const bool destroyed = !attributes && error && error->error_code == XCB_WINDOW;
            std::free(error);
            if (destroyed)
                emit desktop::Events().ChangedFromOutside(w, desktop::OutsideChange::Destroyed);
        });
        break;
    }
    case XCB_UNMAP_NOTIFY: {
        const auto* notify = static_cast<const xcb_unmap_notify_event_t*>(message);
        if (notify->event != notify->window || m_frames.contains(notify->window))
            break;
        if (QWidget* window = ClientWindow(notify->window); window && window->isVisible()) {
            Later(window, [](QWidget* w) {
                if (w->isVisible())
                    emit desktop::Events().ChangedFromOutside(w, desktop::OutsideChange::Unmapped);
            });
        }
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto* notify = static_cast<const xcb_reparent_notify_event_t*>(message);
        if (notify->event != notify->window)
            break;
        QWidget* window = ClientWindow(notify->window);
        if (window == nullptr)
            break;
        // Framed: the frame window is watched too, for the moves a window manager makes of it
        // and tells the window nothing of.
        xcb_connection_t* c = connection();
        if (c && notify->parent != rootWindow(c)) {
            const quint32 events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(c, notify->parent, XCB_CW_EVENT_MASK, &events);
            xcb_flush(c);
            m_frames.insert(notify->parent, window);
            m_letGo = false;
        } else if (c && m_running && window->isVisible() && !Unmapped(window)) {
            // Out of its frame and still on the screen: let go of, not withdrawn (a window
            // unmapped from outside is taken out of its frame too, and stays unmapped).
            m_letGo = true;
        }
        // Taken out of its frame, the window manager may have died; taken into one, a new one
        // may run.
        WindowManagerMayHaveChanged();
        Later(window, [this](QWidget* w) { WindowMoved(w); });
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto* notify = static_cast<const xcb_configure_notify_event_t*>(message);
        xcb_connection_t* c = connection();
        if (c && notify->window == rootWindow(c) && notify->event == notify->window) {
            if (QSize(notify->width, notify->height) != m_root) {
                m_root = QSize(notify->width, notify->height);
                QMetaObject::invokeMethod(
                    &m_context, [] { emit desktop::Events().ScreensChanged(); }, Qt::QueuedConnection);
            }
            break;
        }
        [[fallthrough]];
    }
    case XCB_MAP_NOTIFY: {
        // Both begin alike: the window told, then the window it is of.
        const auto* notify = static_cast<const xcb_map_notify_event_t*>(message);
        if (notify->event != notify->window)
            break;
        QWidget* window = ClientWindow(notify->window);
        if (window == nullptr || m_movePending.contains(window))
            break;
        // Many moves in a row come to one look at where the window stands.
        m_movePending.insert(window);
        Later(window, [this](QWidget* w) {
            m_movePending.remove(w);
            WindowMoved(w);
        });
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
        xcb_connection_t* c = connection();
        if (c && notify->window == rootWindow(c)) {
            if (notify->atom == atom(c, "_NET_SUPPORTING_WM_CHECK"))
                WindowManagerMayHaveChanged();
        } else if (IsStandIn(notify->window)) {
            if (notify->atom == atom(c, "_NET_FRAME_EXTENTS"))
                StandInFramed(notify->window);
        } else if (QWidget* window = ClientWindow(notify->window)) {
            PropertyChanged(window, notify->atom);
        }
        break;
    }
    default: break;
    }
    return false;
}

} // namespace x11

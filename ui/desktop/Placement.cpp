// Where the windows stand on the screen, kept inside its available area.
#include "ui/desktop/Placement.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <optional>

#include "ui/desktop/X11Desktop.h"

namespace placement {

namespace {

// How often a kept place is looked at, and for how long at most: a desktop without a window
// manager never frames a window, and a place is not held against the learner for long.
constexpr int CheckEveryMs = 20;
constexpr int KeepAtMostMs = 3000;
constexpr int WatchFramedMs = 400;
// Where the window manager keeps no place and says nothing, how often a shown window is
// looked for where the X server has it (the compositor moved it, or the learner dragged it).
constexpr int FollowEveryMs = 100;

bool isBorderless(const QWidget* window) { return window->windowFlags().testFlag(Qt::FramelessWindowHint); }

// Platforms that draw no frames at all, and X11 with no window manager (none ever ran, or it
// died), where a place given is the place taken at once.
bool framesNeverCome()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal") ||
           (x11::Active() && !x11::WindowManagerRunning());
}

// The last frame seen on each window, and on any window: a window that is hidden, or not yet
// framed, reports none, yet will have the same frame when it is shown.
QHash<const QWidget*, QMargins>& framesSeen()
{
    static QHash<const QWidget*, QMargins> s_frames;
    return s_frames;
}

QMargins& anyFrameSeen()
{
    static QMargins s_frame;
    return s_frame;
}

bool placesIgnored();

// The frame the window manager has put around `window` now, none where it has not (yet).
QMargins frameNow(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    if (handle == nullptr || !window->isVisible() || isBorderless(window))
        return {};
    // A window manager that died, or that was replaced, leaves its frame extents on the window,
    // and Qt takes them for the frame; out of a frame the window has none.
    if (x11::Active() && !x11::Reparented(handle))
        return {};
    QMargins frame = handle->frameMargins();
    // Qt hears of no frame on a native window made again, and now and then not on one made for
    // the first time either, under the window manager that keeps no places (which sets no
    // frame extents); the frame window the window sits in tells.
    if (frame.isNull() && placesIgnored())
        frame = x11::FrameExtents(handle).value_or(QMargins());
    // KWin puts a window it has just taken into a frame of one pixel first, and Qt reads that
    // as a frame smaller than the window: no frame yet.
    if (frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0)
        return {};
    if (!frame.isNull()) {
        framesSeen().insert(window, frame);
        anyFrameSeen() = frame;
    }
    return frame;
}

bool isFramed(const QWidget* window) { return isBorderless(window) || !frameNow(window).isNull(); }

// A button held down while a window is away from its place: the learner is moving it, by its
// title bar (the window manager holds the pointer then, and only X tells) or with the mouse on
// the window itself.
bool learnerMoving() { return x11::PointerButtonDown() || QGuiApplication::mouseButtons() != Qt::NoButton; }

// A window manager that keeps no place the program asks for once a window is up, and says
// nothing of where it shows the window: Qt takes each place asked for as taken, and would open
// menus and boxes at the window it believes in rather than the one the learner sees.
WindowSystemFacts& facts()
{
    static WindowSystemFacts s_facts;
    return s_facts;
}

bool placesIgnored()
{
    if (facts().IgnoresPlaces)
        return facts().IgnoresPlaces();
    return x11::Active() && x11::WindowManagerIgnoresPlaces();
}

// Where a window manager that keeps no places shows a framed window it has not seen before:
// its inside this far from where the window was made. weston's puts the visible frame's corner
// there, and counts in its frame extents a shadow that is not seen, so neither the place asked
// for nor the extents say it; the first such window shown tells.
std::optional<QPoint>& landingOffset()
{
    static std::optional<QPoint> s_offset;
    return s_offset;
}

// Where the window system has the window's inside now.
std::optional<QPoint> insideShown(const QWidget* window)
{
    return facts().InsideOnScreen ? facts().InsideOnScreen(window)
                                  : x11::InsideTopLeft(window->windowHandle());
}

// Gives Qt the place where the X server has the shown window now. The request for the place
// the window already has moves nothing; it only ends Qt's belief in a place never taken.
void followServer(QWidget* window)
{
    if (!window->isVisible())
        return;
    const std::optional<QPoint> inside = insideShown(window);
    if (inside && *inside != window->geometry().topLeft())
        window->setGeometry(QRect(*inside, window->size()));
}

// A window manager that keeps no place asked for still puts a window it has never seen where
// the window is made; one it has seen before it shows again at its own place for it (weston's:
// the last corner it gave the window's frame, a shadow's width up and left of the window, so
// the window creeps off the screen one showing at a time). So a hidden window there gives up
// its native window, and its next showing makes a new one at the window's place.
// Only framed windows: a borderless one is placed where it is made anyway, and a window with no
// native window takes a close() without its close event, which the splash window ends the
// program with.
void releaseNativeWindow(QWidget* window)
{
    QWindow* handle = window->windowHandle();
    if (!window->isVisible() && !isBorderless(window) && handle != nullptr && handle->handle() != nullptr &&
        placesIgnored())
        handle->destroy();
}

// Keeps a window's place until the window manager has framed it, then gives it once more; and
// remembers where the window stood each time it is hidden.
class PlaceKeeper final : public QObject {
public:
    explicit PlaceKeeper(QWidget* window) : QObject(window), m_window(window)
    {
        setObjectName(Name);
        m_timer.setInterval(CheckEveryMs);
        connect(&m_timer, &QTimer::timeout, this, &PlaceKeeper::Check);
        window->installEventFilter(this);
        // A window that goes away forgets what was seen of it.
        connect(window, &QObject::destroyed, [window] { framesSeen().remove(window); });
    }

    static constexpr QLatin1StringView Name{"PlaceKeeper"};

    static PlaceKeeper* Of(QWidget* window)
    {
        auto* keeper = window->findChild<PlaceKeeper*>(Name, Qt::FindDirectChildrenOnly);
        return keeper ? keeper : new PlaceKeeper(window);
    }
    static const PlaceKeeper* Find(const QWidget* window)
    {
        return window->findChild<PlaceKeeper*>(Name, Qt::FindDirectChildrenOnly);
    }

    void Keep(std::function<QPoint()> target)
    {
        m_target = std::move(target);
        // Where places are ignored, a shown window stays where the window manager has it, and
        // is followed there while it may still be settling; a hidden one keeps the place, which
        // counts when its native window is made.
        if (m_window->isVisible() && placesIgnored()) {
            m_keeping = false;
            Follow();
            if (!m_timer.isActive()) {
                m_since.start();
                m_framed.invalidate();
                m_timer.start();
            }
            return;
        }
        releaseNativeWindow(m_window);
        m_since.start();
        m_framed.invalidate();
        PlaceNow();
        m_keeping = !framesNeverCome();
        if (m_keeping)
            m_timer.start();
        else
            m_timer.stop();
    }

    // Still holding the place given: not yet framed there, or, made anew where places are not
    // kept, not yet seen where it came out.
    bool Keeping() const { return m_keeping || m_madeAt.has_value(); }

    // The first place given. A window is placed by its inside, where its frame (or, not yet
    // framed, the frame the program's windows get) puts it: told only the outer corner, some
    // window managers put the inside there, and so does Qt itself for a window shown a moment
    // ago whose frame it has not heard of yet; the window would come out a title bar too high
    // and jump down as soon as its frame is known, under the pointer of a learner about to
    // click it.
    void PlaceNow()
    {
        const QPoint target = m_target();
        const QMargins frame = FrameOf(m_window);
        // A window manager that keeps no place shows a window it has not seen before where the
        // window is made: it is made where it will show at the place (where that is not known
        // yet, at the outer corner), and seen there once shown.
        if (placesIgnored() && !framesNeverCome()) {
            // FrameOf gives a borderless window no frame.
            QPoint at = !frame.isNull() && landingOffset()
                            ? target + QPoint(frame.left(), frame.top()) - *landingOffset()
                            : target;
            // weston takes a window made at the screen's very corner for one given no place,
            // and puts it anywhere.
            if (at.isNull())
                at = QPoint(1, 1);
            m_window->setGeometry(QRect(at, m_window->size()));
            if (!isBorderless(m_window))
                m_madeAt = at;
        } else if (!frame.isNull() && !framesNeverCome())
            m_window->setGeometry(QRect(target + QPoint(frame.left(), frame.top()), m_window->size()));
        else
            m_window->move(target);
    }
    QPoint Target() const { return m_target(); }
    // Where the window stood when it was last hidden; a hidden window's own geometry is
    // whatever the window manager left its inside at when it let go of it.
    std::optional<QPoint> PlaceWhenHidden() const { return m_placeWhenHidden; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window) {
            if (event->type() == QEvent::Move && m_window->isVisible()) {
                frameNow(m_window);
            } else if ((event->type() == QEvent::Enter || event->type() == QEvent::WindowActivate) &&
                       !m_keeping && placesIgnored()) {
                // The learner may have dragged the window meanwhile, and nothing said so; the
                // pointer comes in, or the window becomes active, before any menu is opened.
                Follow();
            } else if (event->type() == QEvent::Hide) {
                const QMargins frame = FrameOf(m_window);
                m_placeWhenHidden = Keeping()
                                        ? m_target()
                                        : m_window->geometry().topLeft() - QPoint(frame.left(), frame.top());
                Finish();
                m_madeAt.reset();
                m_seenAt.reset();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Once the window manager has framed the window, the frame is where the place is given
    // again if it came out elsewhere; until then nothing is moved, since Qt does not yet know
    // where the inside will end up. A window manager may still be settling the window just
    // after it framed it, so the place is watched a little longer.
    void Check()
    {
        // The window manager died meanwhile: the window stays where it is now, and no frame is
        // waited for.
        if (framesNeverCome()) {
            Finish();
            return;
        }
        if (m_window->isVisible() && isFramed(m_window) && placesIgnored()) {
            // Framed where the window manager chose: that is the place, and Qt is told so, also
            // where the compositor moves the frame a moment after framing it, and wherever the
            // learner drags it, for as long as the window is shown.
            if (!m_framed.isValid())
                m_framed.start();
            m_keeping = false;
            Follow();
            if (m_framed.elapsed() > WatchFramedMs)
                m_timer.setInterval(FollowEveryMs);
        } else if (m_window->isVisible() && isFramed(m_window)) {
            if (!m_framed.isValid())
                m_framed.start();
            const QMargins frame = frameNow(m_window);
            const QPoint want = m_target();
            // The inside is placed, not the frame: Qt's own idea of the frame can lag behind
            // the window manager's, and move() would then take the place for already given.
            const QPoint inside = want + QPoint(frame.left(), frame.top());
            // Where the window is now, not where Qt last heard it was: a correction made from
            // an old report would move a window that stands right, and the report of that move
            // would bring on the next one.
            const QPoint now =
                x11::InsideTopLeft(m_window->windowHandle()).value_or(m_window->geometry().topLeft());
            if (now != inside) {
                // The learner is dragging the window away: the learner's place wins.
                if (learnerMoving()) {
                    Finish();
                    return;
                }
                m_window->setGeometry(QRect(inside, m_window->size()));
            }
            if (m_framed.elapsed() > WatchFramedMs)
                Finish();
        } else if (m_since.elapsed() > KeepAtMostMs) {
            Finish();
        }
    }

    // Tells Qt where the window is shown. A window just made stands where it was made, then
    // is framed at the screen's corner, then moved to where it is shown: until it has been
    // seen at one place, framed and not at the corner, twice running, no place is told, and a
    // place taken from the window meanwhile is the one it was made for. Where it comes out
    // tells where the window manager shows windows made at a point; learnt anew at each
    // making, should that ever change, unless the learner is already moving the window.
    void Follow()
    {
        if (m_madeAt) {
            const std::optional<QPoint> inside = insideShown(m_window);
            const QMargins frame = FrameOf(m_window);
            const bool framed = !x11::Active() || x11::Reparented(m_window->windowHandle());
            if (!inside || !framed || *inside == QPoint(frame.left(), frame.top())) {
                m_seenAt.reset();
                return;
            }
            if (m_seenAt != inside) {
                m_seenAt = inside;
                return;
            }
            // A window manager puts the inside of a window made at a point within its frame
            // from there; anything else is a place of its own choosing, which says nothing.
            const QPoint landed = *inside - *m_madeAt;
            if (!learnerMoving() && landed.x() >= 0 && landed.y() >= 0 && landed.x() <= frame.left() &&
                landed.y() <= frame.top())
                landingOffset() = landed;
            m_madeAt.reset();
            m_seenAt.reset();
        }
        followServer(m_window);
    }

    void Finish()
    {
        m_keeping = false;
        m_timer.stop();
        m_timer.setInterval(CheckEveryMs);
    }

    QWidget* m_window;
    std::function<QPoint()> m_target;
    QElapsedTimer m_since;
    QElapsedTimer m_framed;
    std::optional<QPoint> m_placeWhenHidden;
    // Where the window's native window was made last, until it is seen where it came out.
    std::optional<QPoint> m_madeAt;
    // Where it was last seen since, while that is not known to be where it came out.
    std::optional<QPoint> m_seenAt;
    QTimer m_timer;
    bool m_keeping = false;
};

} // namespace

void UseWindowSystemFacts(WindowSystemFacts given) { facts() = std::move(given); }

QMargins FrameOf(const QWidget* window)
{
    if (isBorderless(window))
        return {};
    if (const QMargins now = frameNow(window); !now.isNull())
        return now;
    // With no window manager now, no window will be framed, whatever frames were seen before.
    if (x11::Active() && !x11::WindowManagerRunning())
        return {};
    return framesSeen().value(window, anyFrameSeen());
}

QPoint OuterTopLeft(const QWidget* window)
{
    const PlaceKeeper* keeper = PlaceKeeper::Find(window);
    if (keeper && keeper->Keeping())
        return keeper->Target();
    // A hidden window moved by the program since (Qt keeps that move for its next showing)
    // stands where it was moved to.
    if (!window->isVisible() && window->testAttribute(Qt::WA_PendingMoveEvent))
        return window->pos();
    if (keeper && !window->isVisible() && keeper->PlaceWhenHidden())
        return *keeper->PlaceWhenHidden();
    const QMargins frame = FrameOf(window);
    return window->geometry().topLeft() - QPoint(frame.left(), frame.top());
}

void Track(QWidget* window) { PlaceKeeper::Of(window); }

void MoveOuter(QWidget* window, QPoint topLeft)
{
    // Never above or left of the screen's free area, where the title bar could no longer be
    // reached: a place taken from another window can lie there when the window manager shows
    // windows elsewhere than the program put them, and each hand-over would carry it further.
    if (const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        topLeft = {std::max(topLeft.x(), free.left()), std::max(topLeft.y(), free.top())};
    }
    PlaceKeeper::Of(window)->Keep([topLeft] { return topLeft; });
}

void MoveOuterOnScreen(QWidget* window, QPoint topLeft)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        MoveOuter(window, topLeft);
        return;
    }
    const QRect free = screen->availableGeometry();
    // Worked out anew at each look, so the frame that comes with the window manager counts.
    PlaceKeeper::Of(window)->Keep([window, topLeft, free]() -> QPoint {
        const QSize outer = window->size().grownBy(FrameOf(window));
        return {std::max(std::min(topLeft.x(), free.right() + 1 - outer.width()), free.left()),
                std::max(std::min(topLeft.y(), free.bottom() + 1 - outer.height()), free.top())};
    });
}

void CentreOuter(QWidget* window, QScreen* screen)
{
    QPointer<QScreen> target = screen ? screen : window->screen();
    if (!target)
        target = QGuiApplication::primaryScreen();
    if (!target)
        return;
    // Worked out anew at each look, so the frame that comes with the window manager counts.
    PlaceKeeper::Of(window)->Keep([window, target]() -> QPoint {
        if (!target)
            return OuterTopLeft(window);
        const QMargins frame = FrameOf(window);
        const QSize outer = window->size().grownBy(frame);
        const QRect area = target->geometry();
        const QRect free = target->availableGeometry();
        return {std::max(area.x() + (area.width() - outer.width()) / 2, free.left()),
                std::max(area.y() + (area.height() - outer.height()) / 2, free.top())};
    });
}

QSize RoomForInside(const QWidget* window, const QScreen* screen)
{
    if (!screen)
        return {};
    return screen->availableGeometry().size().shrunkBy(FrameOf(window));
}

} // namespace placement

// Where the windows stand on the screen, kept inside its available area.
#include "ui/desktop/Placement.h"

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

#include "ui/desktop/WindowSystem.h"

namespace placement {

namespace {

// How long a kept place is held at most: a place is not held against the learner for long,
// and a window manager that frames a window says so within this.
constexpr int KeepAtMostMs = 3000;
// A window manager may still be settling a window just after it framed it.
constexpr int WatchFramedMs = 400;

bool isBorderless(const QWidget* window) { return window->windowFlags().testFlag(Qt::FramelessWindowHint); }

desktop::WindowSystem& windowSystem() { return desktop::Current(); }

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

// The frame the window system has put around `window` now, none where it has not (yet).
QMargins frameNow(const QWidget* window)
{
    if (window->windowHandle() == nullptr || !window->isVisible() || isBorderless(window))
        return {};
    const QMargins frame = windowSystem().FrameNow(window);
    if (!frame.isNull()) {
        framesSeen().insert(window, frame);
        anyFrameSeen() = frame;
    }
    return frame;
}

bool isFramed(const QWidget* window) { return isBorderless(window) || !frameNow(window).isNull(); }

// A button held down while a window is away from its place: the learner is moving it, by its
// title bar or with the mouse on the window itself.
bool learnerMoving()
{
    return windowSystem().PointerHeld() || QGuiApplication::mouseButtons() != Qt::NoButton;
}

// Keeps a window's place until the window manager has framed it, then gives it once more; and
// remembers where the window stood each time it is hidden. Nothing is looked at on a timer:
// each look follows the window system's word that the window or its frame moved, and the
// place is held only for a bounded while.
class PlaceKeeper final : public QObject {
public:
    explicit PlaceKeeper(QWidget* window) : QObject(window), m_window(window)
    {
        setObjectName(Name);
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, &PlaceKeeper::Finish);
        connect(&desktop::Events(), &desktop::WindowSystemEvents::Moved, this, [this](QWidget* moved) {
            if (moved == m_window)
                Check();
        });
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
        if (!windowSystem().KeepsPlaces()) {
            Finish();
            windowSystem().PlaceAnew(m_window, m_target());
            return;
        }
        m_framedSeen = false;
        PlaceNow();
        m_keeping = windowSystem().FramesCome();
        if (m_keeping)
            m_deadline.start(KeepAtMostMs);
        else
            m_deadline.stop();
    }

    // Still holding the place given: not yet framed there, or, where places are not kept, not
    // yet seen where it came out. A frame no longer to come (the window manager let go of the
    // window, or died) holds nothing, from that moment on, not from the next look.
    bool Keeping() const
    {
        return (m_keeping && windowSystem().FramesCome()) || windowSystem().Settling(m_window);
    }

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
        if (!windowSystem().Frames())
            m_window->setGeometry(QRect(target, m_window->size()));
        else if (!frame.isNull() && windowSystem().FramesCome())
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
                       !m_keeping) {
                // The learner may have dragged the window meanwhile, and where the window system
                // says nothing of it, the pointer comes in, or the window becomes active, before
                // any menu is opened.
                windowSystem().Follow(m_window);
            } else if (event->type() == QEvent::Hide) {
                const QMargins frame = FrameOf(m_window);
                m_placeWhenHidden = Keeping()
                                        ? m_target()
                                        : m_window->geometry().topLeft() - QPoint(frame.left(), frame.top());
                Finish();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Once the window manager has framed the window, the frame is where the place is given
    // again if it came out elsewhere; until then nothing is moved, since Qt does not yet know
    // where the inside will end up. A window manager may still be settling the window just
    // after it framed it, so its moves are followed a little longer.
    void Check()
    {
        if (!m_keeping)
            return;
        // The window manager died meanwhile: the window stays where it is now.
        if (!windowSystem().FramesCome()) {
            Finish();
            return;
        }
        if (!m_window->isVisible() || !isFramed(m_window))
            return;
        if (!m_framedSeen) {
            m_framedSeen = true;
            m_deadline.start(WatchFramedMs);
        }
        const QMargins frame = frameNow(m_window);
        // The inside is placed, not the frame: Qt's own idea of the frame can lag behind the
        // window manager's, and move() would then take the place for already given.
        const QPoint inside = m_target() + QPoint(frame.left(), frame.top());
        // Where the window is now, not where Qt last heard it was: a correction made from an old
        // report would move a window that stands right, and the report of that move would bring
        // on the next one.
        const QPoint now = windowSystem().InsideOnScreen(m_window).value_or(m_window->geometry().topLeft());
        if (now == inside)
            return;
        // The learner is dragging the window away: the learner's place wins.
        if (learnerMoving()) {
            Finish();
            return;
        }
        m_window->setGeometry(QRect(inside, m_window->size()));
    }

    void Finish()
    {
        m_keeping = false;
        m_deadline.stop();
    }

    QWidget* m_window;
    std::function<QPoint()> m_target;
    std::optional<QPoint> m_placeWhenHidden;
    // Ends the holding of a place: a window manager that never frames the window, or one
    // that has framed it and settled.
    QTimer m_deadline;
    bool m_framedSeen = false;
    bool m_keeping = false;
};

} // namespace

QMargins FrameOf(const QWidget* window)
{
    if (isBorderless(window))
        return {};
    if (const QMargins now = frameNow(window); !now.isNull())
        return now;
    // With no window manager now, no window will be framed, whatever frames were seen before.
    if (!windowSystem().Frames())
        return {};
    // Its own frame, seen before or told ahead, before the frame another window was seen with.
    if (const QMargins own = framesSeen().value(window); !own.isNull())
        return own;
    const QMargins told = windowSystem().FrameToCome(window);
    return told.isNull() ? anyFrameSeen() : told;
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
        const QRect free = FreeArea(screen);
        topLeft = {std::max(topLeft.x(), free.left()), std::max(topLeft.y(), free.top())};
    }
    PlaceKeeper::Of(window)->Keep([topLeft] { return topLeft; });
}

QRect FreeArea(const QScreen* screen) { return windowSystem().FreeArea(screen); }

QPoint WithinFreeArea(const QWidget* window, QPoint topLeft)
{
    const QScreen* screen = QGuiApplication::screenAt(topLeft);
    if (screen == nullptr)
        screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return topLeft;
    const QRect free = FreeArea(screen);
    const QSize outer = window->size().grownBy(FrameOf(window));
    return {std::max(std::min(topLeft.x(), free.right() + 1 - outer.width()), free.left()),
            std::max(std::min(topLeft.y(), free.bottom() + 1 - outer.height()), free.top())};
}

void MoveOuterOnScreen(QWidget* window, QPoint topLeft)
{
    // Worked out anew at each look, so the frame that comes with the window manager counts.
    PlaceKeeper::Of(window)->Keep([window, topLeft] { return WithinFreeArea(window, topLeft); });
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
        const QRect free = FreeArea(target);
        return {std::max(area.x() + (area.width() - outer.width()) / 2, free.left()),
                std::max(area.y() + (area.height() - outer.height()) / 2, free.top())};
    });
}

QSize RoomForInside(const QWidget* window, const QScreen* screen)
{
    if (!screen)
        return {};
    return FreeArea(screen).size().shrunkBy(FrameOf(window));
}

} // namespace placement

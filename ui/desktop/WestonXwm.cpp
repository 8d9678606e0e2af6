// weston's X window manager: its places, and native windows made anew.
#include "ui/desktop/WestonXwm.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "ui/desktop/Placement.h"

namespace x11 {

namespace {

// How long a new window framed at the output's corner may stay there before it counts as
// standing there: far longer than weston takes to move a frame to its place on a busy
// machine, far shorter than a learner takes to look for the window.
constexpr int CornerTakenAfterMs = 300;

} // namespace

bool IsWestonXwm(const QByteArray& name) { return name == "Weston WM"; }

WestonXwm::WestonXwm(QByteArray name) : X11WindowManagers(true, std::move(name)) {}

void WestonXwm::BringForward(QWidget* overlay)
{
    if (overlay->isVisible() && !overlay->isMinimized() &&
        !InFront(overlay, QApplication::topLevelWidgets())) {
        const QPoint at = placement::OuterTopLeft(overlay);
        overlay->hide();
        PlaceAnew(overlay, at);
        overlay->show();
    }
    X11WindowManagers::BringForward(overlay);
}

QMargins WestonXwm::FrameNow(const QWidget* window) const
{
    QMargins frame = X11WindowManagers::FrameNow(window);
    // Qt hears of no frame on a native window made again, and now and then not on one made for
    // the first time either: the frame window the window sits in tells.
    if (frame.isNull())
        frame = FrameFromParent(window).value_or(QMargins());
    return frame;
}

void WestonXwm::PlaceAnew(QWidget* window, QPoint target)
{
    const bool borderless = window->windowFlags().testFlag(Qt::FramelessWindowHint);
    if (window->isVisible()) {
        // A window being shown for the first time (not mapped yet) comes out where weston puts
        // a window made where it stands: where it does tells where weston shows windows made at a
        // point, before any window is made anew.
        if (!window->testAttribute(Qt::WA_Mapped) && !borderless && !m_landingOffset)
            m_madeAt.insert(window, {window->geometry().topLeft()});
        // A shown window stays where weston has it, and Qt is told where that is.
        Follow(window);
        return;
    }
    // Only framed windows are made anew: a borderless one is placed where it is made anyway,
    // and a window with no native window takes a close() without its close event, which the
    // splash window ends the program with.
    QWindow* handle = window->windowHandle();
    if (!borderless && handle != nullptr && handle->handle() != nullptr)
        handle->destroy();
    // Made where it will show at the place (where that is not known yet, at the outer corner),
    // and seen there once shown.
    const QMargins frame = placement::FrameOf(window);
    QPoint at = !frame.isNull() && m_landingOffset
                    ? target + QPoint(frame.left(), frame.top()) - *m_landingOffset
                    : target;
    // weston takes a window made at the screen's very corner for one given no place, and puts
    // it anywhere.
    if (at.isNull())
        at = QPoint(1, 1);
    window->setGeometry(QRect(at, window->size()));
    m_told.remove(window);
    if (!borderless)
        m_madeAt.insert(window, {at});
    else
        m_madeAt.remove(window);
}

void WestonXwm::WindowMoved(QWidget* window)
{
    Follow(window);
    X11WindowManagers::WindowMoved(window);
}

bool WestonXwm::Settling(const QWidget* window) const
{
    const auto made = m_madeAt.constFind(window);
    return made != m_madeAt.cend() && !made->framedAtCorner;
}

void WestonXwm::Follow(QWidget* window)
{
    if (!window->isVisible())
        return;
    const std::optional<QPoint> inside = InsideOnScreen(window);
    if (!inside)
        return;
    if (const auto made = m_madeAt.find(window); made != m_madeAt.end()) {
        // A window just made stands where it was made, then is framed at the output's corner,
        // then moved to where it is shown: only that last place tells where weston shows windows
        // made at a point, learnt anew at each making.
        if (!Framed(window))
            return;
        const QMargins frame = placement::FrameOf(window);
        if (*inside == QPoint(frame.left(), frame.top()) &&
            !(m_landingOffset && made->at + *m_landingOffset == *inside)) {
            // weston frames every new window at the output's corner first and moves the frame
            // to the window's place once its compositor shows it, on a busy machine tens of
            // milliseconds later: until then the window is still on its way, and a window placed
            // by it, or its own place as it is hidden meanwhile, is taken from where it goes.
            // Left there a while, it stands there for the learner, so there menus open, and
            // there the next window is given its place; its move on from there still teaches.
            if (!made->framedAtCorner && !made->cornerSeen) {
                made->cornerSeen = true;
                QPointer<QWidget> target(window);
                QTimer::singleShot(CornerTakenAfterMs, &m_waits, [this, target] {
                    const auto still = target ? m_madeAt.find(target) : m_madeAt.end();
                    if (still == m_madeAt.end() || !target->isVisible())
                        return;
                    still->framedAtCorner = true;
                    Follow(target);
                });
                return;
            }
            if (!made->framedAtCorner)
                return;
            TellQt(window, *inside);
            return;
        }
        // weston puts the inside of a window made at a point within its frame from there;
        // anything else is a place of its own choosing, which says nothing.
        const QPoint landed = *inside - made->at;
        if (!PointerHeld() && QGuiApplication::mouseButtons() == Qt::NoButton && landed.x() >= 0 &&
            landed.y() >= 0 && landed.x() <= frame.left() && landed.y() <= frame.top())
            m_landingOffset = landed;
        // On its way until Qt has taken the place it is told below: until then Qt's idea of the
        // window is where it was made, and a window hidden meanwhile keeps the place it was
        // given, not that one.
        if (window->geometry().topLeft() == *inside)
            m_madeAt.erase(made);
    }
    TellQt(window, *inside);
}

void WestonXwm::TellQt(QWidget* window, QPoint inside)
{
    // weston tells the window nothing of where it stands, and Qt would open menus and boxes at
    // the place it believes in.
    if (const auto told = m_told.constFind(window);
        inside == window->geometry().topLeft() || (told != m_told.cend() && *told == inside))
        return;
    m_told.insert(window, inside);
    TellQtItsPlace(window, inside);
}

} // namespace x11

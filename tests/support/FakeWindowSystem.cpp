// A window system of the tests' own.
#include "tests/support/FakeWindowSystem.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

// Plays the window manager by watching the application's events: a Show seen in eventFilter leads
// through Later to Map and, where the framing asks for it, to Frame in a later turn of the event
// loop. The calls that report a change update their own record first and emit the desktop event
// after, so a listener that asks back sees the new state. The queries answer from those records,
// some together with the base class. A QApplication must exist before the constructor runs, since
// the filter hangs on it.
FakeWindowSystem::FakeWindowSystem(QMargins frame, Framing framing) : m_frame(frame), m_framing(framing)
{
    qApp->installEventFilter(this);
}

FakeWindowSystem::~FakeWindowSystem()
{
    // qApp is null once the application object is gone, and then there is no filter left to take
    // off.
    if (qApp)
        qApp->removeEventFilter(this);
}

void FakeWindowSystem::Later(QWidget* window, void (FakeWindowSystem::*step)(QWidget*))
{
    // The step runs a turn of the event loop later, when the window may be deleted or hidden
    // again: the QPointer turns null in the first case, isVisible() fails in the second. With
    // `this` as the context, a call still queued when the fake is destroyed is dropped.
    QPointer<QWidget> target(window);
    QMetaObject::invokeMethod(
        this,
        [this, target, step] {
            if (target && target->isVisible())
                (this->*step)(target);
        },
        Qt::QueuedConnection);
}

bool FakeWindowSystem::eventFilter(QObject* watched, QEvent* event)
{
    auto* window = qobject_cast<QWidget*>(watched);
    // The filter sits on the application, so it sees the events of child controls and of objects
    // that are no widgets too.
    if (window == nullptr || !window->isWindow())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Show:
        // Mapped once the program has done with the showing.
        Later(window, &FakeWindowSystem::Map);
        break;
    case QEvent::Hide:
        // A hidden window loses its mapping, frame and outside position. Whether it is kept above,
        // minimised or on another desktop outlives the hiding.
        m_mapped.remove(window);
        m_framed.remove(window);
        m_movedTo.remove(window);
        break;
    case QEvent::Move:
        // Moves before mapping don't count. Taking the window out of m_moving uses up the mark
        // MoveFromOutside left, so that one move isn't put down to the program.
        if (m_mapped.contains(window) && !m_moving.remove(window))
            ++m_movesSinceMapped[window];
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void FakeWindowSystem::Map(QWidget* window)
{
    m_mapped.insert(window);
    m_unmapped.remove(window);
    m_movesSinceMapped.insert(window, 0);
    // The frame is recorded before Moved goes out, so a listener calling FrameNow already gets it.
    // With AfterMap and ToldWhenAsked, Moved is emitted twice: here without a frame, then from
    // Frame with one.
    if (m_framing == Framing::ToldBeforeMap && !m_letGo &&
        !window->windowFlags().testFlag(Qt::FramelessWindowHint))
        m_framed.insert(window);
    emit desktop::Events().Moved(window);
    // A frame told ahead is drawn only once the window is mapped, as the frame told after it.
    if (m_framing == Framing::AfterMap || m_framing == Framing::ToldWhenAsked)
        Later(window, &FakeWindowSystem::Frame);
}

void FakeWindowSystem::LetGoOfAll()
{
    // Nothing sets this back. A Frame call still queued, or made by the test later, then emits
    // Moved but adds no frame.
    m_letGo = true;
    m_framed.clear();
}

void FakeWindowSystem::Frame(QWidget* window)
{
    if (!m_letGo && !window->windowFlags().testFlag(Qt::FramelessWindowHint))
        m_framed.insert(window);
    emit desktop::Events().Moved(window);
}

void FakeWindowSystem::MoveFromOutside(QWidget* window, QPoint inside)
{
    // The position and the mark have to be in place before setGeometry, as the Move event can
    // reach eventFilter from within that call.
    m_movedTo.insert(window, inside);
    m_moving.insert(window);
    window->setGeometry(QRect(inside, window->size()));
    emit desktop::Events().Moved(window);
}

void FakeWindowSystem::SetKeptAbove(QWidget* window, bool above)
{
    if (above)
        m_keptAbove.insert(window);
    else
        m_keptAbove.remove(window);
    emit desktop::Events().ChangedFromOutside(window, desktop::OutsideChange::KeptAbove);
}

void FakeWindowSystem::SetKeptBelow(QWidget* window, bool below)
{
    // Below and above exclude each other, so going below drops the above state. Ending it doesn't
    // bring that state back.
    if (below)
        m_keptAbove.remove(window);
    emit desktop::Events().ChangedFromOutside(window, desktop::OutsideChange::KeptBelow);
}

void FakeWindowSystem::Minimise(QWidget* window)
{
    m_minimised.insert(window);
    m_mapped.remove(window);
    emit desktop::Events().ChangedFromOutside(window, desktop::OutsideChange::Minimised);
}

void FakeWindowSystem::ToOtherDesktop(QWidget* window)
{
    m_otherDesktop.insert(window);
    emit desktop::Events().ChangedFromOutside(window, desktop::OutsideChange::OtherDesktop);
}

void FakeWindowSystem::Unmap(QWidget* window)
{
    m_unmapped.insert(window);
    m_mapped.remove(window);
    emit desktop::Events().ChangedFromOutside(window, desktop::OutsideChange::Unmapped);
}

void FakeWindowSystem::Destroy(QWidget* window)
{
    m_mapped.remove(window);
    emit desktop::Events().ChangedFromOutside(window, desktop::OutsideChange::Destroyed);
}

void FakeWindowSystem::ShrinkScreens(QRect free)
{
    m_free = free;
    emit desktop::Events().ScreensChanged();
}

void FakeWindowSystem::KeepAbove(QWidget* overlay, const QList<QWidget*>& locked)
{
    // The overlay follows the visible locked windows: one kept above is enough. A hidden window
    // kept above doesn't count, and an empty list takes the overlay down.
    bool lockedAbove = false;
    for (const QWidget* window : locked)
        lockedAbove = lockedAbove || (window->isVisible() && m_keptAbove.contains(window));
    if (lockedAbove)
        m_keptAbove.insert(overlay);
    else
        m_keptAbove.remove(overlay);
}

void FakeWindowSystem::BringForward(QWidget* overlay)
{
    m_minimised.remove(overlay);
    m_otherDesktop.remove(overlay);
    WindowSystem::BringForward(overlay);
}

bool FakeWindowSystem::Minimised(const QWidget* window) const
{
    return m_minimised.contains(window) || WindowSystem::Minimised(window);
}

bool FakeWindowSystem::Unmapped(const QWidget* window) const { return m_unmapped.contains(window); }

QMargins FakeWindowSystem::FrameNow(const QWidget* window) const
{
    return m_framed.contains(window) ? m_frame : QMargins();
}

void FakeWindowSystem::Expect(QWidget* window)
{
    // Told at once: the answer to the ask comes long before the window is shown.
    if (m_framing == Framing::ToldWhenAsked)
        m_told.insert(window);
}

QMargins FakeWindowSystem::FrameToCome(const QWidget* window) const
{
    // No frame is promised to a frameless window or after LetGoOfAll. Otherwise ToldWhenAsked
    // gives m_frame only after Expect(window), and AfterMap, Late and Never give zero margins.
    if (m_letGo || window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    if (m_framing == Framing::ToldBeforeMap ||
        (m_framing == Framing::ToldWhenAsked && m_told.contains(window)))
        return m_frame;
    return {};
}

QRect FakeWindowSystem::FreeArea(const QScreen* screen) const
{
    const QRect all = WindowSystem::FreeArea(screen);
    // With a screen area of 800x600 at the origin and m_free 500x700 there, the result is 500x600.
    return m_free ? all.intersected(*m_free) : all;
}

std::optional<QPoint> FakeWindowSystem::InsideOnScreen(const QWidget* window) const
{
    // Holds a position only from MoveFromOutside until the next hide.
    if (const auto it = m_movedTo.constFind(window); it != m_movedTo.cend())
        return *it;
    return std::nullopt;
}

// The coordinator of the windows: activations, locking, the hand-overs between windows, and ending.
#include "ui/windows/WindowProtocol.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "ui/desktop/Placement.h"
#include "ui/desktop/ScreenFit.h"
#include "ui/desktop/WindowSystem.h"

namespace {

// The about window's place beside the window whose menu opened it.
const QPoint AboutOffset(150, 80);

// Runs an action once a window is on the screen, as the window system says when it has mapped
// it (Qt's expose of the window), after the window has drawn itself; or, where no word comes
// within the time given, then. Once only; it goes with the action.
class OnceExposed final : public QObject {
public:
    OnceExposed(QWindow* window, int withinMs, std::function<void()> action, QObject* parent)
        : QObject(parent), m_window(window), m_action(std::move(action))
    {
        window->installEventFilter(this);
        QTimer::singleShot(withinMs, this, [this] { Run(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Queued: the window draws itself on this very event first.
        if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed())
            QMetaObject::invokeMethod(
                this, [this] { Run(); }, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }

private:
    void Run()
    {
        if (m_done)
            return;
        m_done = true;
        if (m_window)
            m_window->removeEventFilter(this);
        m_action();
        deleteLater();
    }

    QPointer<QWindow> m_window;
    std::function<void()> m_action;
    bool m_done = false;
};

} // namespace

void WindowProtocol::WhenExposed(QWidget* window, int withinMs, std::function<void()> action)
{
    QWindow* handle = window->windowHandle();
    if (handle == nullptr || handle->isExposed()) {
        action();
        return;
    }
    new OnceExposed(handle, withinMs, std::move(action), this);
}

WindowProtocol::WindowProtocol(WindowSet& windows) : m_windows(windows)
{
    // What the window system says was done to a window: each change is looked at by the rule it
    // can break.
    connect(&desktop::Events(), &desktop::WindowSystemEvents::ChangedFromOutside, this,
            [this](QWidget* window, desktop::OutsideChange change) {
                if (change == desktop::OutsideChange::Destroyed || change == desktop::OutsideChange::Unmapped)
                    GiveWayOut(window, change);
                KeepOverlayReachableSoon(false);
            });
    connect(&desktop::Events(), &desktop::WindowSystemEvents::ScreensChanged, this,
            &WindowProtocol::KeepOnScreens);
    connect(&desktop::Events(), &desktop::WindowSystemEvents::Moved, this, [this](QWidget* window) {
        GiveWayOut(window, std::nullopt);
        KeepOverlayReachableSoon(false);
    });
}

WindowProtocol::~WindowProtocol() = default;

void WindowProtocol::WindowsBuilt()
{
    Roles().Results->setEnabled(false);
    // The setup window is the first framed window shown, a while from now: what the window
    // system can tell of it beforehand is asked once the splash is up.
    QMetaObject::invokeMethod(
        this, [this] { desktop::Current().Expect(Roles().Setup); }, Qt::QueuedConnection);
}

// --- activation ---------------------------------------------------------------------------

void WindowProtocol::WatchActivation(QWidget* window, std::function<void()> handler)
{
    m_activationHandlers.insert(window, std::move(handler));
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, [this, window] {
        m_activationHandlers.remove(window);
        m_showings.remove(window);
    });
}

bool WindowProtocol::eventFilter(QObject* watched, QEvent* event)
{
    // A press on a locked window: where nothing activates a window on a click (no window
    // manager), the press is all the program hears of the learner looking for the overlay.
    if (event->type() == QEvent::MouseButtonPress && watched->isWindowType()) {
        for (QWidget* locked : {Roles().Setup, Roles().Quiz}) {
            if (locked != nullptr && locked->windowHandle() == watched && locked->isVisible() &&
                !locked->isEnabled())
                KeepOverlayReachable(true);
        }
        return QObject::eventFilter(watched, event);
    }
    auto* window = qobject_cast<QWidget*>(watched);
    if (window == nullptr || !m_activationHandlers.contains(watched))
        return QObject::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::WindowActivate:
        // The window manager's activation can come after the program hid the window (a quick
        // click that closed it); a hidden window is not active, whatever arrives late.
        if (!window->isVisible())
            break;
        // Qt counts a window as active while a window kept above it has the focus too; only
        // the window that has the focus is the program's active window.
        if (QGuiApplication::focusWindow() != window->windowHandle())
            break;
        // A locked window raised by the desktop would hide the window that locks it, and the
        // program would look frozen: the window that locks it comes back in front.
        if (!window->isEnabled() && (window == Roles().Setup || window == Roles().Quiz))
            KeepOverlayReachable(true);
        if (m_lastActive != window) {
            m_lastActive = window;
            // A copy: the handler may hide windows, and nothing keeps the map's entry alive.
            const std::function<void()> handler = m_activationHandlers.value(watched);
            if (handler)
                handler();
        }
        break;
    case QEvent::Hide:
        // A window shown again becomes active anew.
        if (m_lastActive == window)
            m_lastActive = nullptr;
        desktop::Current().Hidden(window, ShownWatched());
        break;
    case QEvent::Close:
        if (RefuseWhileLocked(window, static_cast<QCloseEvent*>(event)))
            return true;
        break;
    case QEvent::Show:
        // Sent before the window is mapped.
        ++m_showings[window];
        if (FirstShowing(window)) {
            m_shownBefore.insert(window);
            // The setup window is centred at its first showing, once more as it is mapped, where
            // its frame may be known better; from then on it keeps its place.
            if (window == Roles().Setup)
                placement::CentreOuter(window);
        }
        desktop::Current().AboutToShow(window, ShownWatched());
        // Its native window exists by now: presses on it are heard of there.
        if (QWindow* handle = window->windowHandle())
            handle->installEventFilter(this);
        if (window == Roles().Help || window == Roles().About || window == Roles().Results)
            m_passiveForwards = 0;
        break;
    case QEvent::Move:
    case QEvent::WindowStateChange:
        // Moved off the screen or minimised, by the learner through the window manager or by
        // anyone else.
        if (window == Overlay())
            KeepOverlayReachableSoon(false);
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

QList<QWidget*> WindowProtocol::ShownWatched() const
{
    QList<QWidget*> shown;
    for (auto it = m_activationHandlers.keyBegin(); it != m_activationHandlers.keyEnd(); ++it) {
        if (auto* window = qobject_cast<QWidget*>(*it); window && window->isVisible())
            shown << window;
    }
    return shown;
}

QPoint WindowProtocol::PlaceOf(const QWidget* window) const { return placement::OuterTopLeft(window); }

void WindowProtocol::Show(QWidget* window, std::optional<QPoint> at)
{
    // The one place a window is given at a showing, before it is mapped: a window manager maps
    // it where it is asked to be when shown, and a place given once it is up would move it under
    // the learner's eyes. Some window managers place a window anew each time it is mapped
    // again: a window shown again without a place of its own comes back where it was.
    if (at)
        placement::MoveOuter(window, *at);
    else if (!FirstShowing(window))
        placement::MoveOuter(window, PlaceOf(window));
    else if (window == Roles().Setup)
        placement::CentreOuter(window);
    // Sized for the screen it appears on before it is mapped, so it is never seen too large.
    screenfit::FitToScreen(window);
    window->show();
}

void WindowProtocol::ShowActive(QWidget* window, std::optional<QPoint> at)
{
    Show(window, at);
    window->raise();
    window->activateWindow();
}

// --- the hand-overs ---------------------------------------------------------------------
// Each shows the next window before it hides the last: one of the program's windows is
// visible at every moment.

void WindowProtocol::HandOverFromSplash()
{
    ShowActive(Roles().Setup);
    // A window manager puts the setup window on the screen a moment after the program shows it:
    // the splash goes once it is there, so that one of the two is seen at every moment.
    QPointer<QWidget> splash(Roles().Splash);
    WhenExposed(Roles().Setup, SplashLingersMs, [splash] {
        if (splash)
            splash->hide();
    });
}

void WindowProtocol::StartQuiz(const std::function<void()>& beginQuiz)
{
    // The quiz window shown at the setup window's place, and activated.
    ShowActive(Roles().Quiz, PlaceOf(Roles().Setup));
    Roles().Setup->hide();
    beginQuiz();
    emit QuizStarted();
}

void WindowProtocol::BackToSetup()
{
    const QPoint quizAt = PlaceOf(Roles().Quiz);
    Roles().Quiz->hide();
    // The setup window shown at the quiz window's place, and activated.
    ShowActive(Roles().Setup, quizAt);
}

void WindowProtocol::ShowSetupInPlace() { Show(Roles().Setup); }

// --- locking ------------------------------------------------------------------------------

void WindowProtocol::Lock(QWidget* window)
{
    if (!window->isEnabled())
        return;
    // Disabling a window takes the focus from its controls; it is given back on unlock.
    m_focusBeforeLock.insert(window, window->focusWidget());
    window->setEnabled(false);
}

void WindowProtocol::Unlock(QWidget* window)
{
    if (window->isEnabled())
        return;
    window->setEnabled(true);
    const QPointer<QWidget> control = m_focusBeforeLock.take(window);
    // The window coming back as a whole: no control's entering handler runs for it.
    if (control && control->isEnabled() && control->window() == window &&
        control->focusPolicy() != Qt::NoFocus)
        control->setFocus(Qt::ActiveWindowFocusReason);
}

void WindowProtocol::LockSetupAndQuiz()
{
    Lock(Roles().Setup);
    Lock(Roles().Quiz);
}

void WindowProtocol::LockBeforeShowing(QWidget* overlay)
{
    // Kept above the windows it locks from its showing on.
    desktop::Current().KeepAbove(overlay, LockedShown());
    // The overlay's own activation locks the windows too, but the window manager may bring it
    // late: keys typed ahead meanwhile (a menu opened and an item chosen) would still reach
    // the windows beneath and could open a second overlay.
    LockSetupAndQuiz();
}

void WindowProtocol::UnlockSetupAndQuiz()
{
    Unlock(Roles().Setup);
    Unlock(Roles().Quiz);
}

QWidget* WindowProtocol::Overlay() const
{
    for (QWidget* window : {Roles().Help, Roles().About, Roles().Results}) {
        if (window != nullptr && window->isVisible())
            return window;
    }
    return nullptr;
}

QList<QWidget*> WindowProtocol::LockedShown() const
{
    QList<QWidget*> shown;
    for (QWidget* window : {Roles().Quiz, Roles().Setup}) {
        if (window != nullptr && window->isVisible())
            shown << window;
    }
    return shown;
}

// --- help and about -----------------------------------------------------------------------

void WindowProtocol::OpenHelp(QWidget* opener)
{
    if (Overlay() != nullptr)
        return;
    QWidget* help = Roles().Help;
    // Centred on the opener's screen once; from then on the window keeps the place it was left
    // at.
    if (FirstShowing(help)) {
        screenfit::FitToScreen(help, opener->screen());
        placement::CentreOuter(help, opener->screen());
    }
    LockBeforeShowing(help);
    ShowActive(help);
}

void WindowProtocol::OpenAbout(QWidget* opener)
{
    if (Overlay() != nullptr)
        return;
    QWidget* about = Roles().About;
    // Placed before it is shown, so it is never seen at its old place first.
    // On a screen too small for the windows (the opener's content scrolled), beside the opener
    // would be partly off the screen: there it is kept whole on the screen. Elsewhere it stands
    // beside the opener wherever the learner has put that.
    const QPoint beside = PlaceOf(opener) + AboutOffset;
    if (screenfit::Scrolled(opener))
        placement::MoveOuterOnScreen(about, beside);
    else
        placement::MoveOuter(about, beside);
    LockBeforeShowing(about);
    ShowActive(about);
}

void WindowProtocol::CloseOverlay(QWidget* overlay)
{
    const bool wasActive = overlay->isActiveWindow();
    UnlockSetupAndQuiz();
    overlay->hide();
    desktop::Current().Release(overlay);
    if (!wasActive)
        return;
    // A desktop that does not refocus would leave no window of the program active.
    for (QWidget* window : {Roles().Quiz, Roles().Setup}) {
        if (window->isVisible() && window->isEnabled()) {
            window->activateWindow();
            return;
        }
    }
}

// --- results ------------------------------------------------------------------------------

void WindowProtocol::OpenResults()
{
    QWidget* results = Roles().Results;
    results->setEnabled(true);
    desktop::Current().KeepAbove(results, LockedShown());
    // At the quiz window's place, given before it is shown, so it is never seen at another
    // place first.
    ShowActive(results, PlaceOf(Roles().Quiz));
    Lock(Roles().Setup);
    Lock(Roles().Quiz);
}

void WindowProtocol::CloseResults()
{
    QWidget* setup = Roles().Setup;
    ShowActive(setup);
    Roles().Results->hide();
    desktop::Current().Release(Roles().Results);
    Unlock(setup);
    Unlock(Roles().Quiz);
}

void WindowProtocol::HideSetupAndQuiz()
{
    Roles().Quiz->hide();
    Roles().Setup->hide();
}

// --- the shared place ---------------------------------------------------------------------

void WindowProtocol::PlaceAtQuiz(QWidget* window)
{
    // Shown, the window was given the quiz window's place before it was shown, and holds it:
    // asked again, it moves only if it no longer stands there.
    const QPoint quizAt = PlaceOf(Roles().Quiz);
    if (PlaceOf(window) != quizAt)
        placement::MoveOuter(window, quizAt);
}

// --- the screens change -------------------------------------------------------------------

void WindowProtocol::KeepOnScreens()
{
    // A screen shrunk, or gone (a laptop leaving its external screen): every window shown before
    // comes back inside the free area of a screen, sized for it. Each is brought only as far as
    // it must: the windows that share a place still share it, and the about window stays as near
    // its place beside its opener as fits.
    for (QWidget* window : {Roles().Setup, Roles().Quiz, Roles().Results, Roles().Help, Roles().About}) {
        if (FirstShowing(window))
            continue;
        if (window->isVisible())
            screenfit::FitToScreen(window);
        const QPoint at = PlaceOf(window);
        if (const QPoint inside = placement::WithinFreeArea(window, at); inside != at)
            placement::MoveOuter(window, inside);
    }
}

// --- closing ------------------------------------------------------------------------------

bool WindowProtocol::RefuseWhileLocked(QWidget* window, QCloseEvent* event)
{
    if (window->isEnabled() || (window != Roles().Setup && window != Roles().Quiz))
        return false;
    event->ignore();
    KeepOverlayReachable(true);
    return true;
}

// --- the two rules nothing done from outside may break -----------------------------------

namespace {

// The window's outer rectangle, frame included, where it stands.
QRect outerOf(const QWidget* window)
{
    return QRect(placement::OuterTopLeft(window), window->frameGeometry().size());
}

} // namespace

void WindowProtocol::KeepOverlayReachableSoon(bool asked)
{
    m_reachableAsked = m_reachableAsked || asked;
    if (m_reachablePending)
        return;
    m_reachablePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            const bool wasAsked = m_reachableAsked;
            m_reachablePending = m_reachableAsked = false;
            KeepOverlayReachable(wasAsked);
        },
        Qt::QueuedConnection);
}

void WindowProtocol::KeepOverlayReachable(bool asked)
{
    QWidget* overlay = Overlay();
    if (overlay == nullptr || Roles().Setup == nullptr || Roles().Quiz == nullptr ||
        (Roles().Setup->isEnabled() && Roles().Quiz->isEnabled()))
        return;
    desktop::WindowSystem& system = desktop::Current();
    const QList<QWidget*> locked = LockedShown();
    // On the free area of a screen, not left where only a corner shows: moved whole onto it when
    // less than a quarter of it, across or down, is there. A place the learner chose partly off
    // the screen is theirs and kept; nor is it moved while the learner drags it, which the window
    // manager does with the pointer held.
    const QRect outer = outerOf(overlay);
    bool seen = false;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect part = screen->availableGeometry() & outer;
        seen = seen || (part.width() * 4 >= outer.width() && part.height() * 4 >= outer.height());
    }
    if (!seen && !system.PointerHeld())
        placement::MoveOuterOnScreen(overlay, PlaceOf(overlay));
    // Above the windows it locks, whatever layer anyone put either in.
    system.KeepAbove(overlay, locked);
    const bool outOfSight =
        overlay->isMinimized() || system.Minimised(overlay) || !system.InFront(overlay, locked);
    if (asked) {
        m_passiveForwards = 0;
    } else if (!outOfSight || ++m_passiveForwards > MaxPassiveForwards) {
        // A window manager that will not put it in front (it refuses a raise, or stacks by rules of
        // its own) is not asked again and again: the learner's next reach for a locked window asks.
        return;
    }
    system.BringForward(overlay);
}

void WindowProtocol::GiveWayOut(QWidget* window, std::optional<desktop::OutsideChange> how)
{
    const bool overlay = window == Roles().Help || window == Roles().About || window == Roles().Results;
    const bool setupOrQuiz = window == Roles().Setup || window == Roles().Quiz;
    if (!window->isVisible() || (!overlay && !setupOrQuiz && window != Roles().Splash))
        return;
    desktop::WindowSystem& system = desktop::Current();
    if (!how) {
        // Moved wholly off every screen: back onto one. (An overlay's place is Reachable's.)
        bool seen = false;
        for (const QScreen* screen : QGuiApplication::screens())
            seen = seen || screen->geometry().intersects(outerOf(window));
        if (setupOrQuiz && !seen && !system.PointerHeld())
            placement::MoveOuterOnScreen(window, PlaceOf(window));
        return;
    }
    if (*how == desktop::OutsideChange::Unmapped) {
        // Minimising unmaps a window too, and so may a window manager that sends it to another
        // desktop: a minimised window is still the learner's (an overlay comes back by the
        // Reachable rule). The window manager marks a minimised window a moment after it unmaps
        // it, so where anything minimises at all it is given that moment; a window not marked
        // by then, and still unmapped, is lost. The splash window is left to its hand-over.
        if (window == Roles().Splash)
            return;
        if (system.Minimises()) {
            QPointer<QWidget> target(window);
            // Shown again meanwhile, it is a new showing, not the window taken off the screen.
            const int showing = m_showings.value(window);
            QTimer::singleShot(UnmapSettleMs, this, [this, target, showing] {
                if (target && target->isVisible() && m_showings.value(target) == showing &&
                    !desktop::Current().Minimised(target) && desktop::Current().Unmapped(target))
                    GiveWayOut(target, desktop::OutsideChange::Destroyed);
            });
            return;
        }
    }
    if (!overlay) {
        // The setup or quiz window, or the main window, is gone and cannot be refused as a
        // close: the program ends as closing it does, rather than run on with no window.
        Quit();
        return;
    }
    window->close();
    // Qt would otherwise show the window that is gone again at the next opening; a new one is
    // made instead.
    if (QWindow* handle = window->windowHandle())
        handle->destroy();
}

void WindowProtocol::Quit() { Roles().Splash->close(); }

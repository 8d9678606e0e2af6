// The coordinator of the windows: activations, locking, the hand-overs between windows, and ending.
#include "ui/windows/WindowProtocol.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "ui/desktop/Placement.h"
#include "ui/desktop/ScreenFit.h"
#include "ui/desktop/WindowSystem.h"

namespace {

// The about window's place beside the window whose menu opened it.
const QPoint AboutOffset(150, 80);

} // namespace

WindowProtocol::WindowProtocol(WindowSet& windows) : m_windows(windows)
{
    connect(&desktop::Events(), &desktop::WindowSystemEvents::ChangedFromOutside, this,
            [this](QWidget* window, desktop::OutsideChange change) {
                if (change == desktop::OutsideChange::Destroyed)
                    WindowDestroyedFromOutside(window);
                else if (change == desktop::OutsideChange::Unmapped)
                    WindowUnmappedFromOutside(window);
            });
}

WindowProtocol::~WindowProtocol() = default;

void WindowProtocol::WindowsBuilt() { Roles().Results->setEnabled(false); }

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
            BringOverlayForward();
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
            // The setup window is centred at its first showing; from then on it keeps its place.
            if (window == Roles().Setup)
                placement::CentreOuter(window);
        }
        desktop::Current().AboutToShow(window, ShownWatched());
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
    Roles().Splash->hide();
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

void WindowProtocol::UnlockSetupAndQuiz()
{
    Unlock(Roles().Setup);
    Unlock(Roles().Quiz);
}

QWidget* WindowProtocol::Overlay() const
{
    for (QWidget* window : {Roles().Help, Roles().About, Roles().Results}) {
        if (window->isVisible())
            return window;
    }
    return nullptr;
}

void WindowProtocol::BringOverlayForward()
{
    QWidget* overlay = Overlay();
    if (overlay == nullptr)
        return;
    KeepInFrontOfLocked(overlay);
    desktop::Current().BringForward(overlay);
}

void WindowProtocol::KeepInFrontOfLocked(QWidget* overlay)
{
    desktop::Current().KeepAbove(overlay, {Roles().Quiz, Roles().Setup});
}

void WindowProtocol::LockBeforeShowing(QWidget* overlay)
{
    // The overlay's own activation locks the windows too, but the window manager may bring it
    // late: keys typed ahead meanwhile (a menu opened and an item chosen) would still reach
    // the windows beneath and could open a second overlay.
    KeepInFrontOfLocked(overlay);
    LockSetupAndQuiz();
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
    KeepInFrontOfLocked(results);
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

// --- closing ------------------------------------------------------------------------------

bool WindowProtocol::RefuseWhileLocked(QWidget* window, QCloseEvent* event)
{
    if (window->isEnabled() || (window != Roles().Setup && window != Roles().Quiz))
        return false;
    event->ignore();
    BringOverlayForward();
    return true;
}

void WindowProtocol::WindowDestroyedFromOutside(QWidget* window)
{
    if (!window->isVisible())
        return;
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        // A message box: as if closed by its close button, which answers No (or OK).
        dialog->reject();
    } else if (window == Roles().Help || window == Roles().About || window == Roles().Results) {
        window->close();
    } else if (window == Roles().Setup || window == Roles().Quiz || window == Roles().Splash) {
        // The setup or quiz window, or the main window, is gone and cannot be refused as a
        // close: the program ends as closing it does, rather than run on with no window.
        Quit();
        return;
    } else {
        return;
    }
    // Qt would otherwise show the window that no longer exists again at the next opening; a
    // new one is made instead.
    if (QWindow* handle = window->windowHandle())
        handle->destroy();
}

void WindowProtocol::WindowUnmappedFromOutside(QWidget* window)
{
    // Minimising unmaps a window too, and so may a window manager that sends it to another
    // desktop; a minimised overlay comes back with a click on a window it locks. Only a window
    // taken off the screen behind the window manager's back counts as closed. The window
    // manager marks a minimised window a moment after it unmaps it, so it is given that moment.
    if (window != Roles().Help && window != Roles().About && window != Roles().Results)
        return;
    QPointer<QWidget> overlay(window);
    // Shown again meanwhile (the learner reopened it at once), it is a new showing that is not
    // mapped yet, not the window that was taken off the screen.
    const int showing = m_showings.value(window);
    QTimer::singleShot(UnmapSettleMs, this, [this, overlay, showing] {
        if (!overlay || !overlay->isVisible() || !overlay->windowHandle() ||
            m_showings.value(overlay) != showing)
            return;
        QWindow* handle = overlay->windowHandle();
        if (desktop::Current().Minimised(overlay) || !desktop::Current().Unmapped(overlay))
            return;
        overlay->close();
        // Shown again, it is mapped afresh.
        handle->destroy();
    });
}

void WindowProtocol::Quit() { Roles().Splash->close(); }

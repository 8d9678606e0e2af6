// The coordinator of the windows: activations, locking, the hand-overs between windows, and ending.
#include "ui/desktop/WindowProtocol.h"

#include <QAbstractNativeEventFilter>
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
#include "ui/desktop/WaylandStacking.h"
#include "ui/desktop/X11Desktop.h"

namespace {

// The about window's place beside the window whose menu opened it.
const QPoint AboutOffset(150, 80);

// On X11 another program can destroy one of the program's windows outright (xkill-like
// tools, `xdotool windowclose`), or unmap it behind the window manager's back; Qt sees no close
// then, and a window it thinks shown is gone. The X protocol's DestroyNotify and UnmapNotify
// events, as the xcb platform hands them over.
class NativeWindowsGone final : public QAbstractNativeEventFilter {
public:
    explicit NativeWindowsGone(WindowProtocol& protocol) : m_protocol(protocol) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        // DestroyNotify and UnmapNotify begin alike.
        struct WindowNotify {
            quint8 responseType;
            quint8 pad;
            quint16 sequence;
            quint32 event;
            quint32 window;
        };
        constexpr quint8 DestroyNotifyType = 17;
        constexpr quint8 UnmapNotifyType = 18;
        constexpr quint8 ReparentNotifyType = 21;
        const auto* notify = static_cast<const WindowNotify*>(message);
        const quint8 type = notify->responseType & 0x7f;
        if (type == ReparentNotifyType && notify->event == notify->window) {
            // Taken out of its frame: the window manager may have died, leaving the frame
            // extents behind on every window of the program.
            QMetaObject::invokeMethod(
                &m_protocol, [] { x11::ForgetFramesOfDeadWindowManager(QGuiApplication::topLevelWindows()); },
                Qt::QueuedConnection);
            return false;
        }
        if ((type != DestroyNotifyType && type != UnmapNotifyType) || notify->event != notify->window)
            return false;
        const auto widgets = QApplication::topLevelWidgets();
        for (QWidget* window : widgets) {
            if (!window->isVisible() || !window->windowHandle() || !window->windowHandle()->handle() ||
                window->winId() != notify->window)
                continue;
            QPointer<QWidget> gone(window);
            // Not while Qt is still handling the event that told of it.
            if (type == DestroyNotifyType) {
                QMetaObject::invokeMethod(
                    &m_protocol,
                    [this, gone] {
                        if (gone)
                            m_protocol.WindowDestroyedFromOutside(gone);
                    },
                    Qt::QueuedConnection);
            } else {
                QMetaObject::invokeMethod(
                    &m_protocol,
                    [this, gone] {
                        if (gone)
                            m_protocol.WindowUnmappedFromOutside(gone);
                    },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    WindowProtocol& m_protocol;
};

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

WindowProtocol::WindowProtocol(WindowSet& windows) : m_windows(windows) {}

void WindowProtocol::WindowsBuilt() { Roles().Results->setEnabled(false); }

WindowProtocol::~WindowProtocol()
{
    if (m_nativeWindowsGone && qApp)
        qApp->removeNativeEventFilter(m_nativeWindowsGone.get());
}

// --- activation ---------------------------------------------------------------------------

void WindowProtocol::WatchActivation(QWidget* window, std::function<void()> handler)
{
    m_activationHandlers.insert(window, std::move(handler));
    if (!m_nativeWindowsGone && QGuiApplication::platformName() == QLatin1String("xcb")) {
        m_nativeWindowsGone = std::make_unique<NativeWindowsGone>(*this);
        qApp->installNativeEventFilter(m_nativeWindowsGone.get());
    }
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, [this, window] {
        m_activationHandlers.remove(window);
        m_showings.remove(window);
        m_titleMarked.remove(window);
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
        UnmarkTitlesAlone();
        break;
    case QEvent::Close:
        if (RefuseWhileLocked(window, static_cast<QCloseEvent*>(event)))
            return true;
        break;
    case QEvent::Show:
        ++m_showings[window];
        // Sent before the window is mapped.
        if (FirstShowing(window)) {
            m_shownBefore.insert(window);
            // The setup window is centred at its first showing; from then on it keeps its place.
            if (window == Roles().Setup)
                placement::CentreOuter(window);
        }
        MarkTitlesBeside(window);
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void WindowProtocol::ShowInPlace(QWidget* window)
{
    // Some window managers place a window anew each time it is mapped again; a window the
    // program shows again comes back where it was.
    if (!FirstShowing(window))
        placement::MoveOuter(window, placement::OuterTopLeft(window));
    // Sized for the screen it appears on before it is mapped, so it is never seen too large.
    screenfit::FitToScreen(window);
    window->show();
}

void WindowProtocol::ShowActive(QWidget* window)
{
    ShowInPlace(window);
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
    // Placed before it is shown too: a window manager maps it where it is asked to be when shown
    // (and some take no place given once a window is up), and the place step after the quiz has
    // begun would then move it under the learner's eyes.
    PlaceQuizAtSetup();
    ShowActive(Roles().Quiz);
    Roles().Setup->hide();
    beginQuiz();
    PlaceQuizAtSetup();
    emit QuizStarted();
}

void WindowProtocol::BackToSetup()
{
    // Placed before it is shown too, so that it is not seen at its old place first.
    PlaceSetupAtQuiz();
    Roles().Quiz->hide();
    ShowActive(Roles().Setup);
    PlaceSetupAtQuiz();
}

void WindowProtocol::ShowSetupInPlace() { ShowInPlace(Roles().Setup); }

// Each hand-over shows the next window before it hides the last, and most windows share one
// caption. KWin numbers a window mapped while another window of the program with its caption is
// up (":::Sorami [Hiragana and Katakana]::: <2>") and keeps the number until the title changes.
// So, on X11, a window about to be mapped beside others of its caption has them carry a mark
// the window manager tells apart (a blank braille cell: printable, drawn as nothing), from
// before the new window is mapped until they are alone with their caption again or shown anew.
// The windows' own titles, which screen readers read, never change.
namespace {
const QChar TitleMark(0x2800);
}

void WindowProtocol::MarkTitlesBeside(QWidget* shown)
{
    if (!x11::Active())
        return;
    if (m_titleMarked.remove(shown) && shown->windowHandle())
        shown->windowHandle()->setTitle(shown->windowTitle());
    for (auto it = m_activationHandlers.keyBegin(); it != m_activationHandlers.keyEnd(); ++it) {
        auto* window = qobject_cast<QWidget*>(*it);
        if (window == nullptr || window == shown || !window->isVisible() || m_titleMarked.contains(window) ||
            window->windowTitle() != shown->windowTitle() || window->windowHandle() == nullptr)
            continue;
        m_titleMarked.insert(window);
        window->windowHandle()->setTitle(window->windowTitle() + TitleMark);
    }
}

void WindowProtocol::UnmarkTitlesAlone()
{
    const QSet<QWidget*> marked = m_titleMarked;
    for (QWidget* window : marked) {
        if (!window->isVisible())
            continue; // hidden, it keeps the mark until it is shown again
        bool alone = true;
        for (auto it = m_activationHandlers.keyBegin(); it != m_activationHandlers.keyEnd() && alone; ++it) {
            auto* other = qobject_cast<QWidget*>(*it);
            alone = other == nullptr || other == window || !other->isVisible() ||
                    other->windowTitle() != window->windowTitle();
        }
        if (alone && window->windowHandle()) {
            m_titleMarked.remove(window);
            window->windowHandle()->setTitle(window->windowTitle());
        }
    }
}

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
    if (QWindow* handle = overlay->windowHandle()) {
        // Minimised, or sent to another desktop, it would stay out of sight while the windows
        // it locks wait for it.
        x11::ToCurrentDesktop(handle);
        if (overlay->isMinimized() || x11::Iconic(handle))
            overlay->showNormal();
    }
    overlay->raise();
    overlay->activateWindow();
}

void WindowProtocol::KeepInFrontOfLocked(QWidget* overlay)
{
    // A locked window the learner set "Always on top" would stand in front of the window
    // that locks it; that window then stays on top as well, while the other is kept there.
    bool lockedAbove = false;
    for (QWidget* window : {Roles().Setup, Roles().Quiz}) {
        if (window->isVisible() && window->windowHandle() && x11::KeptAbove(window->windowHandle()))
            lockedAbove = true;
    }
    QWindow* handle = overlay->windowHandle();
    if (handle == nullptr && !lockedAbove)
        return;
    if (handle == nullptr) {
        overlay->winId();
        handle = overlay->windowHandle();
    }
    if (handle && handle->flags().testFlag(Qt::WindowStaysOnTopHint) != lockedAbove)
        handle->setFlags(handle->flags().setFlag(Qt::WindowStaysOnTopHint, lockedAbove));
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
    const bool first = FirstShowing(help);
    QScreen* screen = first ? opener->screen() : help->screen();
    screenfit::FitToScreen(help, screen);
    // Centred once; from then on the window keeps the place it was left at.
    if (first)
        placement::CentreOuter(help, screen);
    wayland_stacking::KeepAbove(help, {opener});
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
    const QPoint beside = placement::OuterTopLeft(opener) + AboutOffset;
    if (screenfit::Scrolled(opener))
        placement::MoveOuterOnScreen(about, beside);
    else
        placement::MoveOuter(about, beside);
    wayland_stacking::KeepAbove(about, {opener});
    LockBeforeShowing(about);
    ShowActive(about);
}

void WindowProtocol::CloseOverlay(QWidget* overlay)
{
    const bool wasActive = overlay->isActiveWindow();
    UnlockSetupAndQuiz();
    overlay->hide();
    wayland_stacking::Release(overlay);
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
    // Placed before it is shown, so it is never seen at another place first.
    PlaceAtQuiz(results);
    wayland_stacking::KeepAbove(results, {Roles().Quiz, Roles().Setup});
    KeepInFrontOfLocked(results);
    ShowActive(results);
    Lock(Roles().Setup);
    Lock(Roles().Quiz);
}

void WindowProtocol::CloseResults()
{
    QWidget* setup = Roles().Setup;
    ShowActive(setup);
    Roles().Results->hide();
    wayland_stacking::Release(Roles().Results);
    Unlock(setup);
    Unlock(Roles().Quiz);
}

void WindowProtocol::HideSetupAndQuiz()
{
    Roles().Quiz->hide();
    Roles().Setup->hide();
}

// --- the shared place ---------------------------------------------------------------------

void WindowProtocol::PlaceQuizAtSetup()
{
    placement::MoveOuter(Roles().Quiz, placement::OuterTopLeft(Roles().Setup));
}

void WindowProtocol::PlaceSetupAtQuiz()
{
    placement::MoveOuter(Roles().Setup, placement::OuterTopLeft(Roles().Quiz));
}

void WindowProtocol::PlaceAtQuiz(QWidget* window)
{
    placement::MoveOuter(window, placement::OuterTopLeft(Roles().Quiz));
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
    // Qt itself may have replaced the window's native window since (a change of its flags); only
    // a window whose native window is gone now counts.
    if (!window->isVisible() || (x11::Active() && !x11::Destroyed(window->windowHandle())))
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
        if (x11::Iconic(handle) || overlay->isMinimized() || !x11::Unmapped(handle))
            return;
        overlay->close();
        // Shown again, it is mapped afresh.
        handle->destroy();
    });
}

void WindowProtocol::Quit() { Roles().Splash->close(); }

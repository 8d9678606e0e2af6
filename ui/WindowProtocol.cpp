#include "ui/WindowProtocol.h"

#include <QAbstractNativeEventFilter>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "ui/Placement.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit5.h"
#include "ui/Unit6.h"
#include "ui/Unit7.h"

namespace {

// The about window's place beside the window whose menu opened it.
const QPoint AboutOffset(150, 80);

// On X11 another program can destroy one of the program's windows outright (xkill-like
// tools, `xdotool windowclose`); Qt sees no close then. The X protocol's DestroyNotify event,
// as the xcb platform hands it over.
class NativeWindowsGone final : public QAbstractNativeEventFilter {
public:
    explicit NativeWindowsGone(WindowProtocol& protocol) : m_protocol(protocol) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        struct DestroyNotify {
            quint8 responseType;
            quint8 pad;
            quint16 sequence;
            quint32 event;
            quint32 window;
        };
        constexpr quint8 DestroyNotifyType = 17;
        const auto* notify = static_cast<const DestroyNotify*>(message);
        if ((notify->responseType & 0x7f) != DestroyNotifyType)
            return false;
        const WindowSet& windows = m_protocol.Windows();
        for (QWidget* window : {static_cast<QWidget*>(windows.Form3), static_cast<QWidget*>(windows.Form5),
                                static_cast<QWidget*>(windows.Form6)}) {
            if (window && window->isVisible() && window->windowHandle() && window->windowHandle()->handle() &&
                window->winId() == notify->window) {
                // Not while Qt is still handling the event that told of it.
                QMetaObject::invokeMethod(
                    &m_protocol, [this, window] { m_protocol.WindowDestroyedFromOutside(window); },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    WindowProtocol& m_protocol;
};

} // namespace

WindowProtocol::WindowProtocol(WindowSet& windows) : m_windows(windows) {}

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
    connect(window, &QObject::destroyed, this, [this, window] { m_activationHandlers.remove(window); });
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
        if (!window->isEnabled() && (window == m_windows.Form1 || window == m_windows.Form2))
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
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void WindowProtocol::ShowInPlace(QWidget* window)
{
    // Some window managers place a window anew each time it is mapped again; a window the
    // program shows again comes back where it was.
    if (m_shownBefore.contains(window))
        placement::MoveOuter(window, placement::OuterTopLeft(window));
    m_shownBefore.insert(window);
    window->show();
}

void WindowProtocol::ShowActive(QWidget* window)
{
    ShowInPlace(window);
    window->raise();
    window->activateWindow();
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
    Lock(m_windows.Form1);
    Lock(m_windows.Form2);
}

void WindowProtocol::UnlockSetupAndQuiz()
{
    Unlock(m_windows.Form1);
    Unlock(m_windows.Form2);
}

QWidget* WindowProtocol::Overlay() const
{
    for (QWidget* window : {static_cast<QWidget*>(m_windows.Form3), static_cast<QWidget*>(m_windows.Form5),
                            static_cast<QWidget*>(m_windows.Form6)}) {
        if (window->isVisible())
            return window;
    }
    return nullptr;
}

void WindowProtocol::BringOverlayForward()
{
    if (QWidget* overlay = Overlay()) {
        overlay->raise();
        overlay->activateWindow();
    }
}

// --- help and about -----------------------------------------------------------------------

void WindowProtocol::OpenHelp(QWidget* opener)
{
    TForm3* help = m_windows.Form3;
    QScreen* screen = m_helpPlaced ? help->screen() : opener->screen();
    help->FitChartWithin(placement::RoomForInside(help, screen));
    if (!m_helpPlaced) {
        // Centred once; from then on the window keeps the place it was left at.
        m_helpPlaced = true;
        placement::CentreOuter(help, screen);
    }
    ShowActive(help);
}

void WindowProtocol::OpenAbout(QWidget* opener)
{
    TForm5* about = m_windows.Form5;
    // Placed before it is shown, so it is never seen at its old place first.
    placement::MoveOuter(about, placement::OuterTopLeft(opener) + AboutOffset);
    ShowActive(about);
}

void WindowProtocol::CloseOverlay(QWidget* overlay, QCloseEvent* event,
                                  const std::function<void()>& formClose)
{
    const bool wasActive = overlay->isActiveWindow();
    formClose();
    event->accept();
    overlay->hide();
    if (!wasActive)
        return;
    // A desktop that does not refocus would leave no window of the program active.
    for (QWidget* window : {static_cast<QWidget*>(m_windows.Form2), static_cast<QWidget*>(m_windows.Form1)}) {
        if (window->isVisible() && window->isEnabled()) {
            window->activateWindow();
            return;
        }
    }
}

// --- results ------------------------------------------------------------------------------

void WindowProtocol::OpenResults()
{
    TForm6* results = m_windows.Form6;
    results->setEnabled(true);
    // Placed before it is shown, so it is never seen at another place first.
    PlaceAtQuiz(results);
    ShowActive(results);
    Lock(m_windows.Form1);
    Lock(m_windows.Form2);
}

void WindowProtocol::CloseResults()
{
    TForm1* setup = m_windows.Form1;
    ShowActive(setup);
    m_windows.Form6->hide();
    Unlock(setup);
    Unlock(m_windows.Form2);
}

void WindowProtocol::HideSetupAndQuiz()
{
    m_windows.Form2->hide();
    m_windows.Form1->hide();
}

// --- the shared place ---------------------------------------------------------------------

void WindowProtocol::PlaceQuizAtSetup()
{
    placement::MoveOuter(m_windows.Form2, placement::OuterTopLeft(m_windows.Form1));
}

void WindowProtocol::PlaceSetupAtQuiz()
{
    placement::MoveOuter(m_windows.Form1, placement::OuterTopLeft(m_windows.Form2));
}

void WindowProtocol::PlaceAtQuiz(QWidget* window)
{
    placement::MoveOuter(window, placement::OuterTopLeft(m_windows.Form2));
}

// --- closing ------------------------------------------------------------------------------

bool WindowProtocol::RefuseWhileLocked(QWidget* window, QCloseEvent* event)
{
    if (window->isEnabled())
        return false;
    event->ignore();
    BringOverlayForward();
    return true;
}

void WindowProtocol::WindowDestroyedFromOutside(QWidget* window)
{
    if (!window->isVisible())
        return;
    window->close();
    // Qt would otherwise show the window that no longer exists again at the next opening; a
    // new one is made instead.
    if (QWindow* handle = window->windowHandle())
        handle->destroy();
}

void WindowProtocol::Quit() { m_windows.Form7->close(); }

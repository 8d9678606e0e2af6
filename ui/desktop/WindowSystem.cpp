// The window system the program runs on, and the plain one: a platform without a window manager.
#include "ui/desktop/WindowSystem.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "ui/desktop/WaylandStacking.h"
#if QT_CONFIG(xcb)
#include "ui/desktop/X11WindowManagers.h"
#endif

namespace desktop {

namespace {

// Empty means no choice has been made: Current() fills it, and ChooseAgain(), or Use() with a null
// pointer, empties it again.
std::unique_ptr<WindowSystem>& chosen()
{
    static std::unique_ptr<WindowSystem> s_system;
    return s_system;
}

std::unique_ptr<WindowSystem> choose()
{
    const QString platform = QGuiApplication::platformName();
#if QT_CONFIG(xcb)
    // On X11 the choice depends on the window manager as well as the platform, so it is left to
    // the x11 code.
    if (platform == QLatin1String("xcb"))
        return x11::ForWindowManagerRunning();
#endif
    // Qt's Wayland platforms are "wayland" and, with its EGL integration named, "wayland-egl".
    if (platform.startsWith(QLatin1String("wayland")))
        return std::make_unique<WaylandStacking>();
    return std::make_unique<WindowSystem>();
}

// The signals' rectangles are dropped, so listeners must read the screens again. One change can
// touch both the size and the free area and then be reported twice.
void watchScreen(WindowSystemEvents* events, QScreen* screen)
{
    QObject::connect(screen, &QScreen::geometryChanged, events, &WindowSystemEvents::ScreensChanged);
    QObject::connect(screen, &QScreen::availableGeometryChanged, events, &WindowSystemEvents::ScreensChanged);
}

} // namespace

// The set-up runs once, at the first call. The screens are watched only if the application object
// exists by then; a later call does not make up for it.
WindowSystemEvents& Events()
{
    static WindowSystemEvents* s_events = [] {
        auto* events = new WindowSystemEvents;
        // Registered so that the enum can be carried by queued connections.
        qRegisterMetaType<desktop::OutsideChange>();
        if (qApp != nullptr) {
            events->setParent(qApp);
            for (QScreen* screen : QGuiApplication::screens())
                watchScreen(events, screen);
            QObject::connect(qApp, &QGuiApplication::screenAdded, events, [events](QScreen* screen) {
                watchScreen(events, screen);
                emit events->ScreensChanged();
            });
            QObject::connect(qApp, &QGuiApplication::screenRemoved, events,
                             &WindowSystemEvents::ScreensChanged);
        }
        return events;
    }();
    return *s_events;
}

WindowSystem& Current()
{
    // After ChooseAgain() the new choice waits for this call. Events() comes first, so the screens
    // are being watched before a window system is made.
    if (!chosen()) {
        Events();
        chosen() = choose();
    }
    return *chosen();
}

// The former system is destroyed here, so a reference kept from an earlier Current() dangles; call
// Current() afresh each time. The same holds for ChooseAgain().
void Use(std::unique_ptr<WindowSystem> system) { chosen() = std::move(system); }

void ChooseAgain() { chosen().reset(); }

void WindowSystem::AboutToShow(QWidget*, const QList<QWidget*>&) {}

void WindowSystem::Hidden(QWidget*, const QList<QWidget*>&) {}

void WindowSystem::KeepAbove(QWidget*, const QList<QWidget*>&) {}

void WindowSystem::Release(QWidget*) {}

void WindowSystem::Expect(QWidget*) {}

void WindowSystem::BringForward(QWidget* overlay)
{
    // Minimised() is virtual: a window system that knows of a minimising Qt missed still gets the
    // window restored before it is raised.
    if (overlay->isMinimized() || Minimised(overlay))
        overlay->showNormal();
    overlay->raise();
    overlay->activateWindow();
}

bool WindowSystem::Minimised(const QWidget* window) const { return window->isMinimized(); }

bool WindowSystem::Unmapped(const QWidget*) const { return false; }

bool WindowSystem::InFront(const QWidget*, const QList<QWidget*>&) const { return true; }

QMargins WindowSystem::FrameNow(const QWidget* window) const
{
    // A widget has no handle until its native window is made; its frame then counts as zero.
    const QWindow* handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

QRect WindowSystem::FreeArea(const QScreen* screen) const { return screen->availableGeometry(); }

QMargins WindowSystem::FrameToCome(const QWidget*) const { return {}; }

std::optional<QPoint> WindowSystem::InsideOnScreen(const QWidget*) const { return std::nullopt; }

// For a top-level window, move() takes the corner of the frame, so no margins are added.
void WindowSystem::PlaceAnew(QWidget* window, QPoint outerTopLeft) { window->move(outerTopLeft); }

bool WindowSystem::Settling(const QWidget*) const { return false; }

void WindowSystem::Follow(QWidget*) {}

} // namespace desktop

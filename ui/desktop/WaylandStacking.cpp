// Keeping a locking window above the windows it locks on a Wayland desktop.
#include "ui/desktop/WaylandStacking.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace wayland_stacking {

namespace {

// Qt's Wayland platforms are "wayland" and, with its EGL integration named, "wayland-egl".
bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

} // namespace

void KeepAbove(QWidget* overlay, std::initializer_list<QWidget*> below)
{
    if (!OnWayland() || overlay == nullptr)
        return;
    for (QWidget* window : below) {
        if (window == nullptr || window == overlay || !window->isVisible())
            continue;
        // The overlay's native window exists from here on, before its first showing too.
        overlay->createWinId();
        QWindow* handle = overlay->windowHandle();
        QWindow* parent = window->window()->windowHandle();
        if (handle != nullptr && parent != nullptr)
            handle->setTransientParent(parent);
        return;
    }
}

void Release(QWidget* overlay)
{
    if (!OnWayland() || overlay == nullptr)
        return;
    if (QWindow* handle = overlay->windowHandle())
        handle->setTransientParent(nullptr);
}

} // namespace wayland_stacking

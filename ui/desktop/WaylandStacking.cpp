// The Wayland desktop: a locking window kept above the windows it locks.
#include "ui/desktop/WaylandStacking.h"

#include <QWidget>
#include <QWindow>

namespace desktop {

void WaylandStacking::KeepAbove(QWidget* overlay, const QList<QWidget*>& locked)
{
    if (overlay == nullptr || overlay->isVisible())
        return;
    for (QWidget* window : locked) {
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

void WaylandStacking::Release(QWidget* overlay)
{
    if (QWindow* handle = overlay->windowHandle())
        handle->setTransientParent(nullptr);
}

} // namespace desktop

#include "Activation.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {
// The watched window that was active last. Windows that are not watched
// (message boxes, other programs) leave it alone, so coming back from them
// finds the same window and runs nothing.
QPointer<QWidget> s_lastActive;
} // namespace

ActivationWatcher::ActivationWatcher(QWidget* window, std::function<void()> handler)
    : QObject(window), m_window(window), m_handler(std::move(handler))
{
    window->installEventFilter(this);
}

bool ActivationWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::WindowActivate:
            if (s_lastActive != m_window) {
                s_lastActive = m_window;
                m_handler();
            }
            break;
        case QEvent::Hide:
            // A window shown again becomes active anew.
            if (s_lastActive == m_window)
                s_lastActive = nullptr;
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Runs a window's activation handler when the window becomes the program's
// active window: when it is shown, and when the focus comes back to it from
// another of the program's watched windows. Switching to another program and
// back, or one of the window's own message boxes closing, does not run it.
class ActivationWatcher final : public QObject {
public:
    ActivationWatcher(QWidget* window, std::function<void()> handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    std::function<void()> m_handler;
};

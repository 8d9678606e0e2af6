// What the measured window programs share: the first-paint application and reports.
#include "bench/BenchSupport.h"

#include <QWidget>

#include <cstdio>

namespace bench {

FirstPaintApplication::FirstPaintApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void FirstPaintApplication::WatchFirstPaint(WindowTest isWatched, PaintedHandler painted)
{
    m_isWatched = std::move(isWatched);
    m_painted = std::move(painted);
}

bool FirstPaintApplication::notify(QObject* receiver, QEvent* event)
{
    if (m_profiling)
        return ProfiledNotify(receiver, event);
    if (m_done || !m_isWatched)
        return QApplication::notify(receiver, event);

    if (event->type() == QEvent::Paint && receiver->isWidgetType() &&
        m_isWatched(static_cast<QWidget*>(receiver)->window()))
        m_paintSeen = true;

    ++m_depth;
    const bool handled = QApplication::notify(receiver, event);
    --m_depth;

    // The frame is done only when the event that started painting it has
    // been handled to the end, children and flush included.
    if (m_depth == 0 && m_paintSeen) {
        m_done = true;
        const std::int64_t at = MonotonicNs();
        m_painted(at, ProcessCpuNs());
    }
    return handled;
}

bool FirstPaintApplication::ProfiledNotify(QObject* receiver, QEvent* event)
{
    if (event->type() != QEvent::Paint)
        return QApplication::notify(receiver, event);
    // Paint events are sent one control after another, never one inside
    // another, so each is timed on its own.
    const std::int64_t start = ThreadCpuNs();
    const bool handled = QApplication::notify(receiver, event);
    m_paintCpu[receiver->objectName()] += ThreadCpuNs() - start;
    return handled;
}

void Report(const char* key, long long value)
{
    std::printf("%s %lld\n", key, value);
    std::fflush(stdout);
}

} // namespace bench

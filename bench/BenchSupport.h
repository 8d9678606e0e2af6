// What the measured window programs share: an application object that
// notices the first painted frame of one window, and the way they report.
#pragma once

#include <QApplication>

#include <cstdint>
#include <functional>
#include <map>

#include "bench/BenchClock.h"

namespace bench {

// The application object of a measured program. Before the first frame of the
// watched window has been painted it notes every paint event that reaches the
// window or one of its controls; when the outermost event that carried such a
// paint has been handled (the whole frame painted and flushed), it reads the
// monotonic clock once and reports that time. After that it adds nothing but
// one comparison per event.
class FirstPaintApplication final : public QApplication {
public:
    using WindowTest = std::function<bool(const QWidget* window)>;
    // The monotonic time and the process CPU time of the painted frame.
    using PaintedHandler = std::function<void(std::int64_t monotonicNs, std::int64_t cpuNs)>;

    FirstPaintApplication(int& argc, char** argv);

    void WatchFirstPaint(WindowTest isWatched, PaintedHandler painted);

    // While on, the thread CPU time of every paint event is added up by the
    // object name of the control that receives it.
    void ProfilePaints(bool on) { m_profiling = on; }
    const std::map<QString, std::int64_t>& PaintCpuByControl() const { return m_paintCpu; }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    bool ProfiledNotify(QObject* receiver, QEvent* event);

    WindowTest m_isWatched;
    PaintedHandler m_painted;
    int m_depth = 0;
    bool m_paintSeen = false;
    bool m_done = false;
    bool m_profiling = false;
    std::map<QString, std::int64_t> m_paintCpu;
};

// One line "key value" on standard output, the way the children of the
// launcher report their figures.
void Report(const char* key, long long value);

} // namespace bench

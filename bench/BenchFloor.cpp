// The floor of the window benchmarks: the least a Qt Widgets program does to
// put up a window of the splash window's size. It paints the window once,
// reports the monotonic time of that first frame and its peak memory, and ends.
//
//   bench_floor [--memory-map]       (started by bench_ui)

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdint>

#include "BenchSupport.h"

namespace {

class FloorWindow final : public QWidget {
public:
    FloorWindow() { setFixedSize(328, 176); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), Qt::white);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    const std::int64_t enteredAt = bench::MonotonicNs();
    bench::FirstPaintApplication app(argc, argv);
    const std::int64_t appAt = bench::MonotonicNs();
    FloorWindow window;
    std::int64_t paintedAt = 0;
    app.WatchFirstPaint([&window](const QWidget* w) { return w == &window; },
                        [&paintedAt](std::int64_t at) {
                            paintedAt = at;
                            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
                        });
    window.show();
    const std::int64_t shownAt = bench::MonotonicNs();
    const int code = QApplication::exec();
    bench::Report("main-ns", enteredAt);
    bench::Report("app-ns", appAt);
    bench::Report("shown-ns", shownAt);
    bench::Report("first-paint-ns", paintedAt);
    bench::Report("peak-rss-kib", bench::PeakResidentKiB());
    if (argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("--memory-map"))
        bench::PrintMemoryMap();
    return code;
}

// The floor of the window benchmarks: the least a Qt Widgets program does to
// put up a window of the splash window's size. It paints the window once,
// reports the monotonic time of that first frame and its peak memory, and ends.
//
//   bench_floor        (started by bench_ui)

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
    bench::FirstPaintApplication app(argc, argv);
    FloorWindow window;
    std::int64_t paintedAt = 0;
    app.WatchFirstPaint([&window](const QWidget* w) { return w == &window; },
                        [&paintedAt](std::int64_t at) {
                            paintedAt = at;
                            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
                        });
    window.show();
    const int code = QApplication::exec();
    bench::Report("first-paint-ns", paintedAt);
    bench::Report("peak-rss-kib", bench::PeakResidentKiB());
    return code;
}

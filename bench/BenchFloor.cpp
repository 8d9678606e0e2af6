// The floor of the window benchmarks: the least a Qt Widgets program does to
// put up a window of the splash window's size. It paints the window once,
// reports the monotonic time of that first frame and its peak memory, and ends.
//
//   bench_floor [--text] [--memory-map]       (started by bench_ui)
//
// --text also writes one line in the splash window's font: the least a program
// that shows text does, and the floor the trainer's memory is rated against (the
// font system and the text libraries are most of what it adds).

#include <QFont>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdint>

#include "bench/BenchSupport.h"

namespace {

class FloorWindow final : public QWidget {
public:
    explicit FloorWindow(bool withText) : m_withText(withText) { setFixedSize(328, 176); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), Qt::white);
        if (m_withText) {
            painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 14, QFont::Bold));
            painter.drawText(QPoint(32, 120), QStringLiteral("Developed by Tarvinel"));
        }
    }

private:
    bool m_withText;
};

} // namespace

int main(int argc, char* argv[])
{
    const std::int64_t enteredAt = bench::MonotonicNs();
    bench::FirstPaintApplication app(argc, argv);
    const std::int64_t appAt = bench::MonotonicNs();
    bool withText = false;
    bool memoryMap = false;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        withText = withText || argument == QLatin1String("--text");
        memoryMap = memoryMap || argument == QLatin1String("--memory-map");
    }
    FloorWindow window(withText);
    std::int64_t paintedAt = 0;
    std::int64_t paintedCpu = 0;
    app.WatchFirstPaint([&window](const QWidget* w) { return w == &window; },
                        [&paintedAt, &paintedCpu](std::int64_t at, std::int64_t cpu) {
                            paintedAt = at;
                            paintedCpu = cpu;
                            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
                        });
    window.show();
    const std::int64_t shownAt = bench::MonotonicNs();
    const int code = QApplication::exec();
    bench::Report("main-ns", enteredAt);
    bench::Report("app-ns", appAt);
    bench::Report("shown-ns", shownAt);
    bench::Report("first-paint-ns", paintedAt);
    bench::Report("first-paint-cpu-ns", paintedCpu);
    bench::Report("peak-rss-kib", bench::PeakResidentKiB());
    if (memoryMap)
        bench::PrintMemoryMap();
    return code;
}

// The floor of the real-display benchmark (bench/real_display.py): the least a Qt Widgets program
// does to show a window of the splash window's size and keep it up, as a learner's program does.
// Unlike bench_floor it neither times itself nor ends after its first frame: the benchmark watches
// it from outside, through the X server, and ends it.
//
//   bench_display_floor [--text]
//
// --text also writes one line in the splash window's font, as bench_floor --text does.

#include <QApplication>
#include <QFont>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <cstring>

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
    bool withText = false;
    for (int i = 1; i < argc; ++i)
        withText = withText || std::strcmp(argv[i], "--text") == 0;
    QApplication app(argc, argv);
    FloorWindow window(withText);
    window.show();
    return QApplication::exec();
}

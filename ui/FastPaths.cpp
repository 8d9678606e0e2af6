// The program's speed work: the pieces the benchmark targets need, and their switch.
#include "ui/FastPaths.h"

#include <QApplication>
#include <QEvent>
#include <QIconEngine>
#include <QList>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <iterator>
#include <thread>
#include <utility>

#ifdef SORAMI_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include "resources/Pictures.h"

namespace fast {
namespace {

bool s_enabled = [] {
    const QByteArray plain = qgetenv("SORAMI_PLAIN_QT");
    return plain.isEmpty() || plain == "0";
}();

// --- the splash window first ---------------------------------------------------------------

void GiveWholeAppIcon();

// Longest the start-up waits for the splash window to be put on screen.
constexpr int FirstPaintWaitMs = 500;

// Watches a window for its first expose. Handling that event paints the window and hands the
// frame to the window system; a zero-delay timer started then runs once that is done.
class FirstExpose final : public QObject {
public:
    FirstExpose(QWindow* window, std::function<void()> then) : QObject(window), m_then(std::move(then))
    {
        window->installEventFilter(this);
        QTimer::singleShot(FirstPaintWaitMs, this, [this] { Run(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { Run(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Run()
    {
        if (!m_then)
            return;
        const std::function<void()> then = std::move(m_then);
        m_then = nullptr;
        deleteLater();
        GiveWholeAppIcon();
        then();
    }

    std::function<void()> m_then;
};

// --- the icon read when asked --------------------------------------------------------------

// A QIcon given the five files of the application icon decodes all of them at once, before
// the first window is shown, though a desktop may never ask for more than one or two. This
// engine reads each the first time it is asked for. Pixmaps come from a QIcon holding the
// sizes read so far, so the choice of size, the scaling and the disabled, active and
// selected looks are Qt's own.
class AppIconEngine final : public QIconEngine {
public:
    // Offers every size, or the one of `onlySide`.
    explicit AppIconEngine(int onlySide = 0)
    {
        for (const int side : pictures::AppIconSides) {
            if (onlySide == 0 || side == onlySide)
                m_offered.append(side);
        }
    }

    QIconEngine* clone() const override { return new AppIconEngine(*this); }
    QString key() const override { return QStringLiteral("SoramiAppIcon"); }
    bool isNull() override { return false; }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        QList<QSize> sizes;
        if (mode == QIcon::Normal && state == QIcon::Off) {
            for (const int side : m_offered)
                sizes.append(QSize(side, side));
        }
        return sizes;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min({bestSide(size), size.width(), size.height()});
        return QSize(std::max(side, 0), std::max(side, 0));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        if (size.isEmpty())
            return {};
        const int side = bestSide(size);
        if (!m_read.contains(side)) {
            m_decoded.addFile(pictures::AppIconPath(side), QSize(side, side));
            m_read.append(side);
        }
        // The sizes read so far include the best one for `size`, so the held icon picks the
        // same file a QIcon holding all five would. `size` is in device pixels already.
        return m_decoded.pixmap(size, 1.0, mode, state);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, drawn);
    }

private:
    // The smallest size offered with at least the area asked for; the largest when none has.
    // This is the choice a QIcon makes among the sizes it holds.
    int bestSide(const QSize& size) const
    {
        const qint64 asked = qint64(size.width()) * size.height();
        for (const int side : m_offered) {
            if (qint64(side) * side >= asked)
                return side;
        }
        return m_offered.last();
    }

    QList<int> m_offered;
    QIcon m_decoded;
    QList<int> m_read;
};

// --- one icon size first -------------------------------------------------------------------

// The size the splash window is created with: what a taskbar shows.
constexpr int FirstIconSide = 48;
static_assert(std::find(std::begin(pictures::AppIconSides), std::end(pictures::AppIconSides),
                        FirstIconSide) != std::end(pictures::AppIconSides),
              "the first icon size is one of the icon's files");

// Whether the application icon is still the first size alone.
bool s_firstIconOnly = false;

void GiveWholeAppIcon()
{
    if (!std::exchange(s_firstIconOnly, false))
        return;
    // Every window without an icon of its own takes it; on X11 the splash window's gets its
    // other sizes now.
    QApplication::setWindowIcon(AppIcon());
}

// --- the font configuration read beside the start-up ---------------------------------------

// Reads fontconfig's configuration and font caches: what Qt's font database asks for first
// (FcInit). A second call, from Qt or from a thread that comes late, finds it done; fontconfig
// allows calls from any thread.
std::thread s_fontSystem;
bool s_fontSystemStarted = false;

} // namespace

bool Enabled() { return s_enabled; }

void SetEnabled(bool on) { s_enabled = on; }

void ShowThen(QWidget* window, std::function<void()> then)
{
    if (!Enabled()) {
        window->show();
        then();
        return;
    }
    // The window's QWindow made first, so the watch is on before anything can expose it.
    window->winId();
    new FirstExpose(window->windowHandle(), std::move(then));
    window->show();
}

QIcon AppIcon() { return Enabled() ? QIcon(new AppIconEngine) : pictures::AppIcon(); }

QIcon FirstAppIcon()
{
    if (!Enabled())
        return AppIcon();
    s_firstIconOnly = true;
    return QIcon(new AppIconEngine(FirstIconSide));
}

void StartFontSystem()
{
#ifdef SORAMI_HAVE_FONTCONFIG
    // Once per process: a program started again (the tests) finds the configuration read.
    if (!Enabled() || std::exchange(s_fontSystemStarted, true))
        return;
    s_fontSystem = std::thread([] { FcInit(); });
#endif
}

void AwaitFontSystem()
{
    if (s_fontSystem.joinable())
        s_fontSystem.join();
}

} // namespace fast

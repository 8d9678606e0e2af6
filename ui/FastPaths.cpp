// The program's speed work: the pieces the benchmark targets need, and their switch.
#include "ui/FastPaths.h"

#include <QApplication>
#include <QBackingStore>
#include <QEvent>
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
    QApplication::setWindowIcon(pictures::AppIcon());
}

// --- the font configuration read beside the start-up ---------------------------------------

// Reads fontconfig's configuration and font caches: what Qt's font database asks for first
// (FcInit). A second call, from Qt or from a thread that comes late, finds it done; fontconfig
// allows calls from any thread.
std::thread s_fontSystem;
bool s_fontSystemStarted = false;

// --- a window's pictures held while it is shown -----------------------------------------------

// Runs a window's `give` from the first Show or Paint event the window gets while it holds no
// pictures: the Show event comes as the window is shown, before it is mapped or painted; a
// Paint event before its controls are painted, when the window is drawn without being shown
// (grab, render). So nothing ever draws the window without its pictures. The Hide event, which
// comes once the window is off the screen (hidden, or minimised by the window system), runs
// `take` and shrinks the window's frame buffer to a pixel: the buffer of a window the size of
// the setup window is as large as its picture. Qt hides a window as it destroys it too, once the
// window's own class, whose members `take` works on, is gone: that hide is left alone.
class ArtworkWhileShown final : public QObject {
public:
    ArtworkWhileShown(QWidget* window, std::function<void()> give, std::function<void()> take)
        : QObject(window), m_window(window), m_windowClass(window->metaObject()), m_give(std::move(give)),
          m_take(std::move(take))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Show || type == QEvent::Paint) && !m_held) {
            m_held = true;
            m_give();
        } else if (type == QEvent::Hide && m_held && watched == m_window &&
                   m_window->metaObject() == m_windowClass) {
            m_held = false;
            m_take();
            if (QBackingStore* buffer = m_window->backingStore())
                buffer->resize(QSize(1, 1));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
    const QMetaObject* m_windowClass;
    std::function<void()> m_give;
    std::function<void()> m_take;
    bool m_held = false;
};

} // namespace

bool Enabled() { return s_enabled; }

void SetEnabled(bool on) { s_enabled = on; }

void ShowThen(QWidget* window, std::function<void()> write, std::function<void()> then)
{
    if (!Enabled()) {
        AwaitFontSystem();
        write();
        window->show();
        then();
        return;
    }
    // The window's QWindow made first, so the watch is on before anything can expose it.
    window->winId();
    new FirstExpose(window->windowHandle(), std::move(then));
    window->show();
    // Before the event loop, which hands the window its first expose and paints it.
    AwaitFontSystem();
    write();
}

void HoldArtworkWhileShown(QWidget* window, std::function<void()> give, std::function<void()> take)
{
    if (!Enabled()) {
        give();
        return;
    }
    new ArtworkWhileShown(window, std::move(give), std::move(take));
}

QIcon FirstAppIcon()
{
    if (!Enabled())
        return pictures::AppIcon();
    s_firstIconOnly = true;
    QIcon first;
    first.addFile(pictures::AppIconPath(FirstIconSide), QSize(FirstIconSide, FirstIconSide));
    return first;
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

// Windows on a screen too small for them: the content in a scroll area as large as the room.
#include "ui/desktop/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "ui/desktop/Placement.h"

namespace screenfit {

namespace {

// More than any window manager's frame takes, title bar and borders together.
constexpr int FrameAllowance = 100;

// The screen a window is on, or, while it is hidden, the screen of the place it will be shown
// at: a window about to be shown is fitted to the screen it will appear on.
const QScreen* screenFor(const QWidget* window)
{
    if (!window->isVisible()) {
        if (const QScreen* placed = QGuiApplication::screenAt(placement::OuterTopLeft(window)))
            return placed;
    }
    return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

// A control taken from one parent to another keeps being shown or hidden as it was.
void moveTo(QWidget* control, QWidget* parent)
{
    const bool shown = !control->isHidden() || !control->testAttribute(Qt::WA_WState_ExplicitShowHide);
    control->setParent(parent);
    control->setVisible(shown);
}

// Follows one window: its content in a scroll area while the window's inside does not fit its
// screen's free area, as the window built it otherwise.
class Fitter final : public QObject {
public:
    explicit Fitter(QWidget* window) : QObject(window), m_window(window)
    {
        setObjectName(Name);
        window->installEventFilter(this);
        // Tab moves a scroll area's view to the control it reaches, but the program moves the
        // focus too (NEXT after a verdict, the answer box at each question): the view follows
        // every focus change.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (m_scroll && now && m_scroll->isAncestorOf(now))
                m_scroll->ensureWidgetVisible(now);
        });
    }

    static constexpr QLatin1StringView Name{"ScreenFitter"};

    static Fitter* Of(QWidget* window)
    {
        auto* fitter = window->findChild<Fitter*>(Name, Qt::FindDirectChildrenOnly);
        return fitter ? fitter : new Fitter(window);
    }
    static const Fitter* Find(const QWidget* window)
    {
        return window->findChild<Fitter*>(Name, Qt::FindDirectChildrenOnly);
    }

    bool Scrolled() const { return m_scroll != nullptr; }

    void Fit(const QScreen* screen)
    {
        if (screen == nullptr)
            return;
        if (auto* fits = dynamic_cast<placement::FitsScreen*>(m_window)) {
            fits->FitToScreen(screen);
            return;
        }
        const QSize content = ContentSize();
        const int menu = MenuHeight();
        // A window far inside the free area, with room for any frame, is left alone without
        // asking the window system for its frame: on most screens nothing here costs a thing.
        const QSize free = placement::FreeArea(screen).size();
        if (!m_scroll && content.width() + FrameAllowance <= free.width() &&
            content.height() + menu + FrameAllowance <= free.height())
            return;
        const QSize room = placement::RoomForInside(m_window, screen);
        if (!room.isValid() || room.isEmpty())
            return;
        if (!Main() && m_window->layout() != nullptr) {
            Narrow(room);
            return;
        }
        if (content.width() <= room.width() && content.height() + menu <= room.height())
            Unwrap();
        else
            Wrap(ViewWithin(content, QSize(room.width(), room.height() - menu)));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A move is what the window manager's frame and a change of screen both come with; a
        // window its own layout sizes may size itself again at any time (a message box does
        // each time it is shown, also when the window system shows it).
        const bool sizesItself = !Main() && m_window->layout() != nullptr;
        if (watched == m_window && m_window->isVisible() &&
            (event->type() == QEvent::Move || event->type() == QEvent::Show ||
             (event->type() == QEvent::Resize && sizesItself)))
            Fit(screenFor(m_window));
        return QObject::eventFilter(watched, event);
    }

private:
    QMainWindow* Main() const { return qobject_cast<QMainWindow*>(m_window); }

    // What the window shows below its menu bar, at its own size.
    QSize ContentSize() const
    {
        if (m_scroll)
            return m_scroll->widget()->size();
        if (QMainWindow* main = Main())
            return main->centralWidget() ? main->centralWidget()->size() : QSize();
        return m_window->size();
    }

    int MenuHeight() const
    {
        QMainWindow* main = Main();
        return main && main->menuWidget() ? main->menuWidget()->sizeHint().height() : 0;
    }

    // The smallest view onto `content` within `room`: a scroll bar only in the direction that
    // does not fit, and the other one too where the first takes the room it needed.
    QSize ViewWithin(QSize content, QSize room) const
    {
        const int bar = m_window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_window);
        bool across = content.width() > room.width();
        bool down = content.height() > room.height();
        if (across && !down)
            down = content.height() > room.height() - bar;
        if (down && !across)
            across = content.width() > room.width() - bar;
        const QSize view(across ? room.width() : content.width() + (down ? bar : 0),
                         down ? room.height() : content.height() + (across ? bar : 0));
        return view.boundedTo(room).expandedTo(QSize(1, 1));
    }

    // A window its own layout sizes (a message box) wraps its text to the screen's width, but
    // takes the whole width for its inside and leaves no room for its frame: it is narrowed to
    // the room, its text wrapped again.
    void Narrow(QSize room)
    {
        const QSize now = m_window->size();
        if (now.width() <= room.width() && now.height() <= room.height())
            return;
        const int width = std::min(now.width(), room.width());
        QLayout* layout = m_window->layout();
        const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : now.height();
        m_window->setFixedSize(width, std::min(std::max(height, now.height()), room.height()));
    }

    void Wrap(QSize view)
    {
        if (!m_scroll) {
            const QPointer<QWidget> focus = m_window->focusWidget();
            auto* scroll = new QScrollArea(m_window);
            scroll->setObjectName(QStringLiteral("ScreenFitArea"));
            scroll->setFrameShape(QFrame::NoFrame);
            // The tab order stays the window's controls' own.
            scroll->setFocusPolicy(Qt::NoFocus);
            if (QMainWindow* main = Main()) {
                QWidget* client = main->takeCentralWidget();
                m_clientFilled = client->autoFillBackground();
                scroll->setWidget(client);
                main->setCentralWidget(scroll);
            } else {
                auto* page = new QWidget;
                page->setObjectName(QStringLiteral("ScreenFitPage"));
                page->setFixedSize(m_window->size());
                m_natural = m_window->size();
                scroll->setWidget(page);
                // In their stacking order, bottom first, so each lies above the ones before it.
                std::vector<QWidget*> controls;
                for (QObject* child : m_window->children()) {
                    auto* control = qobject_cast<QWidget*>(child);
                    if (control && control != scroll && !control->isWindow())
                        controls.push_back(control);
                }
                for (QWidget* control : controls)
                    moveTo(control, page);
            }
            // Shown before the focus goes back into it: a control in a hidden widget loses the focus
            // again when Qt shows it.
            scroll->show();
            m_scroll = scroll;
            if (focus && m_window->isAncestorOf(focus))
                focus->setFocus(Qt::ActiveWindowFocusReason);
        }
        if (Main()) {
            m_scroll->setFixedSize(view);
        } else {
            m_scroll->setGeometry(QRect(QPoint(0, 0), view));
            m_window->setFixedSize(view);
        }
        if (QLayout* layout = m_window->layout())
            layout->activate();
    }

    void Unwrap()
    {
        if (!m_scroll)
            return;
        const QPointer<QWidget> focus = m_window->focusWidget();
        QScrollArea* scroll = m_scroll;
        m_scroll = nullptr;
        if (QMainWindow* main = Main()) {
            QWidget* client = scroll->takeWidget();
            client->setAutoFillBackground(m_clientFilled);
            main->setCentralWidget(client);
            client->show();
            // At once, not later as the main window would: nothing of the scroll area stays behind.
            delete scroll;
        } else {
            QWidget* page = scroll->widget();
            std::vector<QWidget*> controls;
            for (QObject* child : page->children()) {
                if (auto* control = qobject_cast<QWidget*>(child); control && !control->isWindow())
                    controls.push_back(control);
            }
            for (QWidget* control : controls)
                moveTo(control, m_window);
            delete scroll;
            m_window->setFixedSize(m_natural);
        }
        if (QLayout* layout = m_window->layout())
            layout->activate();
        if (focus && m_window->isAncestorOf(focus))
            focus->setFocus(Qt::ActiveWindowFocusReason);
    }

    QWidget* m_window;
    QPointer<QScrollArea> m_scroll;
    // The window's own size, for a window without a menu bar, while its content is scrolled.
    QSize m_natural;
    bool m_clientFilled = false;
};

} // namespace

void FitToScreen(QWidget* window, const QScreen* screen)
{
    Fitter::Of(window)->Fit(screen ? screen : screenFor(window));
}

bool Scrolled(const QWidget* window)
{
    const Fitter* fitter = Fitter::Find(window);
    return fitter && fitter->Scrolled();
}

} // namespace screenfit

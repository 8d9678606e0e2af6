// What a window system does with the program's windows that Qt does not say.
#pragma once

#include <QList>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>

#include <memory>
#include <optional>

class QScreen;
class QWidget;

namespace desktop {

// What another program, or the learner through the window manager, did to a shown window.
enum class OutsideChange {
    Destroyed,    // its native window is gone
    Unmapped,     // taken off the screen, minimised or not
    Minimised,    // the window manager marked it minimised
    KeptAbove,    // set "Always on top"
    KeptBelow,    // set "Always on bottom"
    OtherDesktop, // moved to a desktop the learner is not on
};

// The one place the coordinator and placement hear from the window system: each window system
// reports here, so nothing that listens needs to know which one runs.
class WindowSystemEvents final : public QObject {
    Q_OBJECT

signals:
    // The window system moved, framed or mapped `window` (or its frame): a place given to it
    // may need giving again.
    void Moved(QWidget* window);
    // Another program (or the learner through the window manager) changed `window`.
    void ChangedFromOutside(QWidget* window, desktop::OutsideChange change);
    // A screen's size or free area changed, or a screen came or went.
    void ScreensChanged();
};
WindowSystemEvents& Events();

// What each window system does that Qt does not say, behind one interface: the coordinator
// tells it what it is about to do with a window, placement asks it where windows really are,
// and it reports back through Events(). This base is the plain one, for a platform that
// draws no frames and has no window manager (the offscreen platform): everything Qt says is
// all there is.
class WindowSystem {
public:
    WindowSystem() = default;
    virtual ~WindowSystem() = default;
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    // --- what the coordinator tells it ---
    // `window` is about to be shown while `shown` are up.
    virtual void AboutToShow(QWidget* window, const QList<QWidget*>& shown);
    // `window` was hidden while `shown` stay up.
    virtual void Hidden(QWidget* window, const QList<QWidget*>& shown);
    // Keeps `overlay` above `locked` (the windows it locks, the one it was opened over first)
    // while it is up, before it is shown and again whenever it is brought forward.
    virtual void KeepAbove(QWidget* overlay, const QList<QWidget*>& locked);
    // `overlay` was hidden: it no longer belongs above the windows it locked.
    virtual void Release(QWidget* overlay);
    // Brings `overlay` where the learner can reach it and in front: not minimised, on the
    // desktop the learner is on, raised and activated.
    virtual void BringForward(QWidget* overlay);
    // Whether the window manager has `window` minimised, or it is off the screen altogether.
    virtual bool Minimised(const QWidget* window) const;
    virtual bool Unmapped(const QWidget* window) const;
    // Whether anything may minimise a window: a window unmapped where nothing does is gone.
    virtual bool Minimises() const { return false; }
    // Whether `overlay` stands in front of every one of `windows` now, as the window system stacks
    // them, on the desktop the learner is on. Where it says nothing of its stacking, a window
    // brought forward is taken to be there.
    virtual bool InFront(const QWidget* overlay, const QList<QWidget*>& windows) const;

    // `window` will be shown a while from now: what the window system can say of it only after a
    // round trip (the frame it will get) is asked for now.
    virtual void Expect(QWidget* window);

    // Whether the desktop makes windows active: as they are shown, or at the latest when the
    // learner clicks them, also where it leaves a new window unfocused because another program
    // keeps the focus. Not so where nothing keeps an active window (an X display with no window
    // manager, or one that keeps none): a window there is active only where the program gives
    // it the focus itself.
    virtual bool ActivatesWindows() const { return true; }

    // --- what placement asks ---
    // Whether windows are framed at all, and whether a window's frame comes a while after it is
    // shown (a window manager's), rather than with it.
    virtual bool Frames() const { return true; }
    virtual bool FramesCome() const { return false; }
    // The frame the window system has put around shown `window` now; none where it has not (yet).
    virtual QMargins FrameNow(const QWidget* window) const;
    // The frame hidden `window` will get when it is shown, where the window system says so before
    // (see Expect); none where it does not.
    virtual QMargins FrameToCome(const QWidget* window) const;
    // The part of `screen` a window can stand on: its free area, less what of it the window system
    // does not show.
    virtual QRect FreeArea(const QScreen* screen) const;
    // Where the window system has `window`'s inside now, when it may differ from what Qt last
    // heard.
    virtual std::optional<QPoint> InsideOnScreen(const QWidget* window) const;
    // A pointer button is held anywhere on the screen: the learner may be dragging a window by
    // its title bar, which the program hears nothing of.
    virtual bool PointerHeld() const { return false; }
    // Whether a place given to a window is the place it takes. Where it is not, PlaceAnew
    // gives places and Settling says a window is still on its way to one.
    virtual bool KeepsPlaces() const { return true; }
    virtual void PlaceAnew(QWidget* window, QPoint outerTopLeft);
    virtual bool Settling(const QWidget* window) const;
    // Tells Qt where shown `window` stands, where the window system may have moved it without
    // a word (the pointer came in, or it became active: the learner may have dragged it).
    virtual void Follow(QWidget* window);
};

// The window system the program runs on now: chosen at the first call from the platform and
// its window manager, and chosen again when the window manager changes.
WindowSystem& Current();

// Puts `system` in the place of the one chosen (tests: a window system of their own); none
// chooses again.
void Use(std::unique_ptr<WindowSystem> system);

// Chooses the window system again (the window manager changed).
void ChooseAgain();

} // namespace desktop

Q_DECLARE_METATYPE(desktop::OutsideChange)

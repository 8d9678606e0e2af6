// Where the windows stand on the screen.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QSize>

class QScreen;
class QWidget;

// Where windows stand on the screen. Every place the program gives a window is the place of
// its outer frame, title bar and borders included, as the learner sees it.
//
// A window manager frames a newly shown window a little later, and until then Qt knows only
// the window's inside: a place given meanwhile may land a title bar's height off, depending
// on the window manager. So each place given here is kept and given again once the window's
// frame is known (or for a short while, on a desktop that never frames it).
namespace placement {

// The outer top-left corner of `window`: the place last given to it while its frame is not
// yet known, the frame's corner as the desktop reports it otherwise.
QPoint OuterTopLeft(const QWidget* window);

// Follows where `window` stands from now on, so its place is known also while it is hidden.
void Track(QWidget* window);

// Puts the outer top-left corner of `window` at `topLeft`, now and, once the window manager
// has framed the window, again where the frame came out elsewhere; never above or left of the
// free area of the window's screen. Under a window manager that keeps no place asked for
// (desktop::WindowSystem::KeepsPlaces) a shown window is left where it is shown, and Qt is told
// where that is; a hidden one takes the place, which counts when its native window is made.
void MoveOuter(QWidget* window, QPoint topLeft);

// As MoveOuter, and no further right or down than keeps the whole window, frame included, on
// the free area of its screen: a window opened beside another must not be cut off by the
// screen's edge.
void MoveOuterOnScreen(QWidget* window, QPoint topLeft);

// Centres `window`, frame included, on the whole area of `screen` (the window's own screen
// when null), no further left or up than the screen's free area begins. The frame a window
// will get is taken from the program's framed windows until the window's own is known.
void CentreOuter(QWidget* window, QScreen* screen = nullptr);

// The frame `window` has, or, before it is framed, the frame the program's other framed
// windows have (none for a borderless window).
QMargins FrameOf(const QWidget* window);

// The room on `screen` for a window's inside: the free area less the frame `window` gets.
QSize RoomForInside(const QWidget* window, const QScreen* screen);

// A window whose content shrinks to fit a small screen (the help window's chart). Whoever
// places such a window has it fit itself to the screen first, as its size follows.
class FitsScreen {
public:
    virtual void FitToScreen(const QScreen* screen) = 0;

protected:
    ~FitsScreen() = default;
};

} // namespace placement

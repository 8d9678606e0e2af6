// The X11 window manager's view of the program's windows.
#pragma once

#include <QList>
#include <QMargins>
#include <QPoint>

#include <optional>

class QWindow;

// What the X11 window manager does with the program's windows, where Qt does not say: whether
// a window manager runs at all, whether it has framed a window, minimised it, keeps it above
// others or put it on another desktop. Everything here answers "no" and does nothing on other
// platforms, and on X11 when the answer cannot be had (a window gone meanwhile).
namespace x11 {

// The program runs on the X11 platform.
bool Active();

// A window manager runs now: the window it announces itself with on the root window still
// exists. One that died leaves its announcement, and the frame extents it set, behind.
bool WindowManagerRunning();

// A window manager runs now and keeps an active window (it announces _NET_ACTIVE_WINDOW among
// what it supports): it makes the windows it likes active as they are shown, and any window
// the learner clicks, even where it leaves a new window unfocused. Without one, a window is
// active only where the program itself gives it the focus.
bool WindowManagerKeepsActiveWindow();

// The window manager running now shows framed windows where it chooses and keeps no place the
// program asks for: weston's X window manager takes a position from no request and tells the
// window nothing of the place its compositor gives it (the frame window alone is moved there).
bool WindowManagerIgnoresPlaces();

// The window manager has `window` inside a frame window of its own now (the window's parent is
// not the root window): only then do frame extents say anything.
bool Reparented(const QWindow* window);

// The X server no longer has `window`'s native window (another program destroyed it).
bool Destroyed(const QWindow* window);

// `window` is not mapped on the X server, whatever Qt thinks (another program unmapped it).
bool Unmapped(const QWindow* window);

// The window manager has minimised `window` (its WM_STATE is Iconic).
bool Iconic(const QWindow* window);

// The window manager keeps `window` above other windows (_NET_WM_STATE_ABOVE), as the title
// bar's "Always on top" does.
bool KeptAbove(const QWindow* window);

// When no window manager runs, takes the frame extents a dead one left on `windows` off them,
// so that Qt, which reads them as the windows' frames, no longer places them by frames that
// are gone.
void ForgetFramesOfDeadWindowManager(const QList<QWindow*>& windows);

// Where the inside of `window` stands on the screen now, as the X server has it (in the
// program's logical pixels), rather than as Qt last heard of it: the window manager's word of a
// move reaches Qt a moment after the move. None off X11, or when it cannot be had.
std::optional<QPoint> InsideTopLeft(const QWindow* window);

// The frame the window manager has put around `window`, in the program's logical pixels: as
// it says (_NET_FRAME_EXTENTS), or, where it says nothing, as the frame window the window sits
// in has it. None where the window is not framed.
std::optional<QMargins> FrameExtents(const QWindow* window);

// A pointer button is held down now, anywhere on the screen: while the learner drags a window
// by its title bar the window manager holds the pointer, and the program hears of no press.
bool PointerButtonDown();

// Asks the window manager to move `window` to the desktop the learner is on now, when it
// stands on another one.
void ToCurrentDesktop(QWindow* window);

} // namespace x11

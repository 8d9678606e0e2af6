// Keeping a locking window above the windows it locks on a Wayland desktop.
#pragma once

#include <initializer_list>

class QWidget;

// Keeping the window that locks others above them on a Wayland desktop.
//
// A Wayland program cannot raise its own windows: the compositor stacks them, and raises a
// window the learner clicks, a locked one too, over the window that locks it, which the
// program then cannot bring back. A compositor keeps a window that has a parent above that
// parent (xdg_toplevel.set_parent, Qt's transient parent), whichever of the two is raised.
//
// On X11 nothing is done: there the window manager's raise is answered by the program itself,
// and a transient window changes which window Qt reports active in a way the lock relies on.
namespace wayland_stacking {

// Before `overlay` is shown: keeps it above the first shown window of `below` while it is up,
// on Wayland. Nothing when none is shown. Qt hands the parent to the compositor when it
// creates the overlay's toplevel, that is when it shows it.
void KeepAbove(QWidget* overlay, std::initializer_list<QWidget*> below);

// After `overlay` is hidden: it no longer belongs to the window it was kept above.
void Release(QWidget* overlay);

} // namespace wayland_stacking

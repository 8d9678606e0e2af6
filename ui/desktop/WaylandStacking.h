// The Wayland desktop: a locking window kept above the windows it locks.
#pragma once

#include "ui/desktop/WindowSystem.h"

namespace desktop {

// A Wayland program cannot raise its own windows nor place them: the compositor stacks them,
// and raises a window the learner clicks, a locked one too, over the window that locks it,
// which the program then cannot bring back. A compositor keeps a window that has a parent above
// that parent (xdg_toplevel.set_parent, Qt's transient parent), whichever of the two is raised;
// so an overlay is given the window it locks as its parent while it is up.
//
// Only here: on X11 the window manager's raise is answered by the program itself, and a
// transient window changes which window Qt reports active in a way the lock relies on.
class WaylandStacking final : public WindowSystem {
public:
    // Qt hands the parent to the compositor when it creates the overlay's toplevel, that is
    // when it shows it: this is called before.
    void KeepAbove(QWidget* overlay, const QList<QWidget*>& locked) override;
    void Release(QWidget* overlay) override;
};

} // namespace desktop

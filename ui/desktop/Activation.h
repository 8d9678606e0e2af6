// Whether the desktop makes the program's windows active at all.
#pragma once

#include <functional>

namespace activation {

// The desktop makes windows the active one: as they are shown, or at the latest when the
// learner clicks them, as window managers that keep an active window, Wayland compositors and
// the other window systems do, also where they leave a new window unfocused because another
// program keeps the focus. Not so on an X display where no window manager keeps an active
// window (none runs, or the one running keeps none): nothing there activates a window as it is
// shown, and a window is active only where the program gives it the focus itself.
bool DesktopActivatesWindows();

// Test seam: stands in for the window system's answer; an empty function restores it.
void SetDesktopAnswer(std::function<bool()> answer);

} // namespace activation

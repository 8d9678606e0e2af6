// The choice of window system (X11, Wayland or none) made before Qt starts.
#pragma once

#include <QByteArray>

// Which window system the program shows its windows on, decided before Qt starts.
namespace display {

// What the environment says about the desktop the program was started from.
struct Environment {
    QByteArray platform;       // QT_QPA_PLATFORM: the user's own choice, when set
    QByteArray waylandDisplay; // WAYLAND_DISPLAY
    QByteArray x11Display;     // DISPLAY
};

enum class Choice {
    AsGiven,   // leave Qt to its own choice, or to the user's
    PreferX11, // a Wayland session with an X server beside it (XWayland): X11 first
    NoDisplay, // nothing to show windows on
};

// A Wayland compositor does not let a program place its windows, and the windows share one
// place and open beside one another; under XWayland they can. Where the user has chosen a
// platform, that choice stands.
Choice Choose(const Environment& environment);

// The environment of this process.
Environment Current();

// Applies the choice to this process before the application object exists. False, after
// telling the user why, when there is nothing to show windows on. From then until
// `Started()`, a platform that cannot start ends the program with a message of its own and
// exit status 1 rather than an abort.
bool Prepare();
void Started();

} // namespace display

// The choice of window system, from what the environment says about the desktop.
#include "ui/desktop/DisplayChoice.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace display {

namespace {

QtMessageHandler s_previousHandler = nullptr;

void tellNoDisplay(const QByteArray& display)
{
    if (display.isEmpty()) {
        std::fputs("Sorami needs a desktop to show its windows on, and none was found (DISPLAY and "
                   "WAYLAND_DISPLAY are not set).\n",
                   stderr);
    } else {
        std::fprintf(stderr, "Sorami could not open its windows on the display \"%s\".\n",
                     display.constData());
    }
    std::fputs("Start it from a desktop session, or over ssh with X forwarding (ssh -X).\n", stderr);
}

// Qt ends the program with an abort when no platform can start; the learner gets a plain
// message and an ordinary failure instead.
void startingHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        if (s_previousHandler)
            s_previousHandler(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(message));
        return;
    }
    tellNoDisplay(qgetenv("WAYLAND_DISPLAY").isEmpty() ? qgetenv("DISPLAY") : qgetenv("WAYLAND_DISPLAY"));
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

Choice Choose(const Environment& environment)
{
    if (!environment.platform.isEmpty())
        return Choice::AsGiven;
    if (environment.waylandDisplay.isEmpty() && environment.x11Display.isEmpty())
        return Choice::NoDisplay;
    if (!environment.waylandDisplay.isEmpty() && !environment.x11Display.isEmpty())
        return Choice::PreferX11;
    return Choice::AsGiven;
}

Environment Current() { return {qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY")}; }

bool Prepare()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    switch (Choose(Current())) {
    case Choice::NoDisplay: tellNoDisplay(QByteArray()); return false;
    case Choice::PreferX11:
        // Qt tries each in turn: Wayland itself where the X server does not answer.
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
        break;
    case Choice::AsGiven: break;
    }
    s_previousHandler = qInstallMessageHandler(startingHandler);
#endif
    return true;
}

void Started()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    qInstallMessageHandler(s_previousHandler);
    s_previousHandler = nullptr;
#endif
}

} // namespace display

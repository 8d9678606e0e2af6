"""What the input-method and accessibility checks share: a private D-Bus session, the accessibility bus on it,
and the program's controls as a screen reader reads them over AT-SPI.

A check calls run_in_private_session() first: it puts itself on a session bus of its own (the desktop harness's,
desktop.start_session_bus), so that the input method, the accessibility bus and the program it starts talk on a
bus of their own, gone when it ends.
"""

import atexit
import os
import shutil
import signal
import subprocess
import sys
import tempfile

import desktop

_MARK = "SORAMI_PRIVATE_SESSION"
CAPTION = ":::Sorami [Hiragana and Katakana]:::"


def unavailable(missing, check):
    """Ends the check for what is not installed: skipped (77) on a developer's machine, failed where CI is "true"
    (desktop.not_installed)."""
    sys.exit(desktop.not_installed(missing, check))


def run_in_private_session():
    """Puts this check on a session bus of its own (desktop.start_session_bus), with a runtime folder of its own:
    the accessibility bus puts its socket there (without one, in the home folder's cache, where a check running
    beside this one would take it over). When the check ends, the bus, whatever it started and the folder go."""
    if os.environ.get(_MARK) == os.environ.get("DBUS_SESSION_BUS_ADDRESS", "-"):
        return
    if not desktop.installed("dbus-daemon"):
        unavailable(["dbus-daemon"], os.path.basename(sys.argv[0]))
    runtime = tempfile.mkdtemp(prefix="sorami-session-")
    os.chmod(runtime, 0o700)
    os.environ["XDG_RUNTIME_DIR"] = runtime
    log = open(os.path.join(runtime, "dbus.log"), "wb")
    bus, address = desktop.start_session_bus(runtime, dict(os.environ), log)
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = os.environ[_MARK] = address

    def end():
        desktop.stop_bus(bus)
        desktop.stop_strays(runtime)
        log.close()
        shutil.rmtree(runtime, ignore_errors=True)
    atexit.register(end)

    def stop(signum, _frame):
        # Ends the check through its clean-up.
        raise SystemExit(128 + signum)
    for signum in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(signum, stop)


def poll(what, timeout, probe, interval=0.1):
    """probe() until it returns something other than None; AssertionError naming `what` after timeout s."""
    return desktop.poll(what, timeout, probe, interval, error=AssertionError)


# One PASS or FAIL line per check, the names of the failed ones kept for the end: the desktop checks' one report.
Checks = desktop.Report


def click_at(desktop, x, y):
    """A real click at screen coordinates."""
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], env=desktop.env, check=True,
                   timeout=10)


class Bus:
    """The accessibility bus as a screen reader sees it (pyatspi)."""

    def __init__(self):
        try:
            import pyatspi  # Debian's python3-pyatspi, for /usr/bin/python3
        except ImportError:
            unavailable(["pyatspi"], f"{os.path.basename(sys.argv[0])} (for {sys.executable})")
        self.atspi = pyatspi
        # Qt joins the accessibility bus only when its launcher is already on the session bus: asking for the
        # desktop starts it (at-spi2-core).
        self.atspi.Registry.getDesktop(0).childCount

    def application(self, timeout=15):
        def found():
            for app in self.atspi.Registry.getDesktop(0):
                if app is not None and app.name.startswith("Sorami"):
                    return app
            return None
        return poll("the program on the accessibility bus", timeout, found)

    def showing(self, node):
        try:
            return node.getState().contains(self.atspi.STATE_SHOWING)
        except Exception:  # gone while being read
            return False

    def enabled(self, node):
        return node.getState().contains(self.atspi.STATE_ENABLED)

    def text(self, node):
        try:
            return node.queryText().getText(0, -1)
        except NotImplementedError:
            return None

    def controls(self, window):
        """Every showing control below a window, as (role name, name, description, node), in tree order."""
        found = []

        def walk(node):
            for child in node:
                if child is None or not self.showing(child):
                    continue
                found.append((child.getRoleName(), child.name, child.description, child))
                walk(child)
        walk(window)
        return found

    def window_with(self, app, role, name):
        """The one showing top-level window of the program that shows a control of this role and name."""
        for window in app:
            if window is not None and self.showing(window):
                if any(r == role and n == name for r, n, _, _ in self.controls(window)):
                    return window
        return None

    def wait_window_with(self, app, role, name, timeout=10):
        return poll(f"a window showing the {role} {name!r}", timeout, lambda: self.window_with(app, role, name))

    def centre(self, node):
        """The centre of a control in screen coordinates."""
        box = node.queryComponent().getExtents(self.atspi.DESKTOP_COORDS)
        return box.x + box.width // 2, box.y + box.height // 2

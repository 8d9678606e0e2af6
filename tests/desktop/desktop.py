"""A private real X desktop for driving the built program with real input.

    with Desktop(wm="openbox", workdir="/tmp/run") as d:
        app = d.start_program("build/ui/sorami")
        setup = d.wait_window(r"^:::Sorami \\[Hiragana and Katakana\\]:::$")
        print(d.outer_geometry(setup))

The display is a private Xvfb (found with -displayfd, so parallel runs never share one) with the chosen window
manager ("openbox", "metacity", "kwin", "mutter", "xfwm4", or "none"), or weston with XWayland ("weston").
Everything started here is stopped on exit; when the block ends with an exception a screenshot of the whole screen
is kept in the work dir.

kwin, mutter and xfwm4 are the window managers of the big desktops. Each runs on a D-Bus session bus of its own
(the program is started on the same bus, as on such a desktop), with a home, config, cache and data folder inside
the work dir, since each otherwise writes into the user's home. The bus and every service it started (kglobalaccel5,
xfconfd, dconf, the accessibility bus...) are stopped with the desktop: everything started for a desktop carries its
private XDG_RUNTIME_DIR, and whatever still carries it when the desktop ends is stopped too.

weston: weston 10's headless backend has no input devices, and Debian 12's Xwayland (22.1) crashes on the first
XTEST pointer motion when the compositor's seat has no pointer. So weston runs on its X11 backend inside a private
Xvfb (the "host" display, nothing shown anywhere): its seat then has a real pointer and keyboard, and all input is
sent to the host display, so it reaches the program the real way, through the compositor (which moves the focus
on a click, as on a desktop). Windows are found and measured on XWayland's display (d.display); only what X can
see there is measured, and weston draws its own frames (no _NET_FRAME_EXTENTS: the frame window is measured).

What happens on the display is also watched as it happens (Desktop.events, a connection of its own): windows mapped and unmapped and the active window, each with the moment it was seen, so that a check
can measure from the moment something happened rather than the moment a poll noticed it, and can wait for a state
(a menu opened, a window activated) instead of sleeping.

A tool that is not installed makes a check skip (status 77) on a developer's machine, saying which Debian package
to install; where the environment variable CI is "true" it is a failure instead, so that a CI run cannot pass by
skipping (not_installed()).

This is the one harness of everything that runs on a real X server: the desktop checks, the real-display benchmark
(bench/real_display.py) and the package check (scripts/check-package.sh, through `desktop.py run`). Besides the
desktop it holds the X server's start (start_xvfb), the X connection (XConnection, EventLog: Debian's python3-xlib,
the binding Debian keeps), a session bus and method calls on it (Desktop(bus=True), BusConnection: Debian's
python3-dbus, whose blocking calls need no main loop), the wait for a window to settle (wait_settled, Settling),
the stray-process sweep (stop_strays), and the one report and failure of the checks (Report, Failed).

    python3 tests/desktop/desktop.py run [--wm none] [--workdir DIR] -- COMMAND...

runs COMMAND on a private desktop (DISPLAY and the desktop's environment set), stops everything started for the
desktop afterwards, and exits with COMMAND's exit status.

The tools are Debian's xvfb, xdotool, x11-utils, x11-xserver-utils, x11-apps, imagemagick, wmctrl, openbox,
metacity, weston, xwayland, kwin-x11 with kwin-style-breeze, mutter, xfwm4, dbus-daemon, python3-xlib and
python3-dbus.
"""

import ctypes
import importlib.util
import glob
import os
import re
import select
import sys
import shutil
import signal
import subprocess
import tempfile
import threading
import time

WINDOW_MANAGERS = ("openbox", "metacity", "none", "weston", "kwin", "mutter", "xfwm4")

# The command that starts each window manager on an Xvfb display.
_WM_COMMANDS = {
    "openbox": ["openbox", "--sm-disable"],
    "metacity": ["metacity", "--sm-disable", "--no-composite"],
    "kwin": ["kwin_x11", "--replace"],
    "mutter": ["mutter", "--x11", "--replace", "--sm-disable"],
    "xfwm4": ["xfwm4", "--replace", "--sm-client-disable"],
}
# The window managers of the big desktops, which talk to services on a session bus and keep settings in the home.
_ON_A_BUS = ("kwin", "mutter", "xfwm4")

# The Debian package of every tool and file the desktop checks need, by the name a message gives it.
PACKAGES = {
    "Xvfb": "xvfb", "xdotool": "xdotool", "xprop": "x11-utils", "xwininfo": "x11-utils", "import": "imagemagick",
    "convert": "imagemagick", "identify": "imagemagick", "xlogo": "x11-apps", "wmctrl": "wmctrl",
    "xrdb": "x11-xserver-utils", "python3-xlib": "python3-xlib", "openbox": "openbox", "metacity": "metacity",
    "weston": "weston", "Xwayland": "xwayland", "kwin_x11": "kwin-x11", "mutter": "mutter", "xfwm4": "xfwm4",
    "KWin's Breeze window decoration": "kwin-style-breeze", "dbus-daemon": "dbus-daemon",
    "dbus-run-session": "dbus-daemon", "ibus-daemon": "ibus", "ibus": "ibus", "Anthy's ibus engine": "ibus-anthy",
    "pyatspi": "python3-pyatspi", "Qt's GTK 3 platform theme": "qt6-gtk-platformtheme",
    "python3-xlib": "python3-xlib", "python3-dbus": "python3-dbus",
}

# The tools each kind of desktop needs.
_TOOLS_ALWAYS = ("xdotool", "xprop", "xwininfo", "import", "xlogo", "wmctrl", "python3-xlib")
_TOOLS_BY_WM = {
    "openbox": ("Xvfb", "openbox"),
    "metacity": ("Xvfb", "metacity"),
    "none": ("Xvfb",),
    "weston": ("weston", "Xwayland"),
    # Without its decoration plugin KWin draws no frame at all.
    "kwin": ("Xvfb", "kwin_x11", "KWin's Breeze window decoration", "dbus-daemon"),
    "mutter": ("Xvfb", "mutter", "dbus-daemon"),
    "xfwm4": ("Xvfb", "xfwm4", "dbus-daemon"),
}
# Requirements that are Python modules, by the Debian package that brings each.
_MODULES = {"python3-xlib": "Xlib", "python3-dbus": "dbus"}
# Requirements that are files rather than commands on the PATH.
_FILES = {
    "KWin's Breeze window decoration": "/usr/lib/*/qt5/plugins/org.kde.kdecoration2/breezedecoration.so",
}

SKIP = 77


class DesktopError(RuntimeError):
    """Something on the desktop did not come about in time (a window, a server, a tool)."""


class Failed(Exception):
    """A step of a check could not be carried out: the check stops there (a scenario, a row, a run of the
    benchmark), and says what it waited for."""


_NOTHING = object()


class Report:
    """The one report of the desktop checks: a line per check, "PASS name: measured M, expected E" (or "PASS name:
    what was seen" where nothing is set beside it), printed as it is made; the failed lines kept for the end. With a
    desktop and a work dir, a screenshot of the whole screen is kept for every failure."""

    def __init__(self, desktop=None, workdir=None):
        self.d = desktop
        self.workdir = workdir
        self.failures = []
        self.failed = []  # the names of the failed checks
        self.passes = 0

    def check(self, name, ok, measured, expected=_NOTHING):
        seen = str(measured) if expected is _NOTHING else f"measured {measured}, expected {expected}"
        line = f"{'PASS' if ok else 'FAIL'} {name}: {seen}"
        print(line, flush=True)
        if ok:
            self.passes += 1
        else:
            self.failures.append(line)
            self.failed.append(name)
            self.shot(name)
        return ok

    def shot(self, name):
        if self.d is None or self.workdir is None:
            return
        slug = re.sub(r"[^A-Za-z0-9]+", "-", name).strip("-")[:60]
        path = os.path.join(self.workdir, f"fail-{len(self.failures):02d}-{slug}.png")
        try:
            self.d.screenshot(path)
            print(f"    screenshot: {path}", flush=True)
        except Exception as e:  # a screenshot must not hide the failure it was taken for
            print(f"    (no screenshot: {e})", flush=True)

    def note(self, text):
        print(f"NOTE {text}", flush=True)

    def summary(self, what, started=None):
        """The closing lines: how many passed and failed (and in how long), then the failed lines again; the exit
        status for them."""
        took = f" in {time.monotonic() - started:.0f} s" if started is not None else ""
        print(f"== {what}: {self.passes} passed, {len(self.failures)} failed{took}", flush=True)
        for line in self.failures:
            print("  " + line, flush=True)
        return 1 if self.failures else 0


def start_xvfb(size, log, extra_args=()):
    """A private Xvfb of size (width, height) at 24 bits, its output into the open file `log`; (process, ":N").
    The display number is the one Xvfb picks itself and reports through -displayfd, once it accepts clients, so that
    runs side by side never share one."""
    read_fd, write_fd = os.pipe()
    w, h = size
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{w}x{h}x24", "-nolisten", "tcp", "-noreset",
         *extra_args],
        pass_fds=(write_fd,), stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
    os.close(write_fd)
    number = b""
    deadline = time.monotonic() + 20
    with os.fdopen(read_fd, "rb") as pipe:
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([pipe], [], [], left)[0]:
                break
            chunk = os.read(pipe.fileno(), 16)
            if not chunk:
                break
            number += chunk
    if not number.strip().isdigit():
        server.kill()
        server.wait()
        raise DesktopError(f"Xvfb did not report a display number (see {getattr(log, 'name', 'its log')})")
    return server, ":" + number.strip().decode()


def start_session_bus(runtime_dir, env, log):
    """A D-Bus session bus (dbus-daemon) on a socket in the private runtime dir, in a process group of its own with
    the services it starts, its output into the open file `log`; (process, address)."""
    read_fd, write_fd = os.pipe()
    address = f"unix:path={os.path.join(runtime_dir, 'bus')}"
    bus = subprocess.Popen(
        ["dbus-daemon", "--session", "--nofork", f"--address={address}", f"--print-address={write_fd}"],
        env=env, pass_fds=(write_fd,), stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
    os.close(write_fd)
    with os.fdopen(read_fd, "rb") as pipe:
        ready, _, _ = select.select([pipe], [], [], 20)
        line = pipe.readline().decode().strip() if ready else ""
    if not line:
        stop_bus(bus)
        raise DesktopError(f"the session bus (dbus-daemon) did not start (see {getattr(log, 'name', 'its log')})")
    return bus, line


def stop_bus(bus):
    """Stops a bus of start_session_bus and the services it started (they share its process group)."""
    try:
        os.killpg(bus.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    _stop(bus)


def strays(runtime_dir):
    """Processes still running that carry the private runtime dir in their environment: started for that desktop."""
    marker = f"XDG_RUNTIME_DIR={runtime_dir}".encode()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as f:
                environ = f.read().split(b"\0")
            with open(f"/proc/{entry}/stat") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            continue
        if marker in environ and state not in ("Z", "X"):
            found.append(int(entry))
    return found


def stop_strays(runtime_dir):
    """Stops whatever carries the runtime dir and still runs (a service a bus started and that left its process
    group, a helper of a window manager, a program a benchmark started): nothing started for a desktop outlives it.
    Returns the names of what was stopped."""
    found = strays(runtime_dir)
    names = []
    for pid in found:
        try:
            with open(f"/proc/{pid}/comm") as f:
                names.append(f"{f.read().strip()} ({pid})")
            os.kill(pid, signal.SIGTERM)
        except OSError:
            pass
    if not found:
        return names
    deadline = time.monotonic() + 3
    while strays(runtime_dir) and time.monotonic() < deadline:
        time.sleep(0.05)
    for pid in strays(runtime_dir):
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass
    return names


# A top-level window counts as settled once the window manager has left its place alone this long: openbox maps a
# new frame and moves it again some 15 ms later (further on a loaded machine), and a click aimed before the move
# lands beside its target.
SETTLE_QUIET = 0.25


class Settling:
    """When each top-level window was last moved or resized (its ConfigureNotify on the root window), to tell when
    one has settled: mapped and not moved for SETTLE_QUIET seconds. Fed with the events as they are read."""

    def __init__(self, quiet=SETTLE_QUIET):
        self.quiet = quiet
        self.last = {}

    def moved(self, win, t):
        self.last[win] = t

    def settled(self, win, mapped_at, now):
        """Whether the window, mapped at mapped_at, has stood still for the quiet time by now."""
        return now - max(mapped_at, self.last.get(win, mapped_at)) >= self.quiet

    def left(self, win, mapped_at, now):
        """Seconds until it counts as settled, if nothing moves it meanwhile."""
        return max(0.0, max(mapped_at, self.last.get(win, mapped_at)) + self.quiet - now)



def installed(name):
    """Whether a tool (a command, a Python module, or one of the files in _FILES) is there."""
    if name in _MODULES:
        return importlib.util.find_spec(_MODULES[name]) is not None
    if name in _FILES:
        return bool(glob.glob(_FILES[name]))
    return shutil.which(name) is not None


def missing_tools(wm, extra=()):
    """The tools this kind of desktop (and the check, `extra`) needs that are not installed."""
    if wm not in WINDOW_MANAGERS:
        raise ValueError(f"unknown window manager {wm!r}; one of {WINDOW_MANAGERS}")
    return [t for t in dict.fromkeys(_TOOLS_ALWAYS + _TOOLS_BY_WM[wm] + tuple(extra)) if not installed(t)]


def not_installed(missing, check=None):
    """Says what is missing and which Debian packages to install, and returns the exit status for it: 77 (skipped)
    on a developer's machine, 1 (failed) where CI is "true", so that a CI run cannot pass by skipping."""
    names = ", ".join(f"{m} (Debian package {PACKAGES.get(m, m)})" for m in missing)
    packages = " ".join(dict.fromkeys(PACKAGES.get(m, m) for m in missing))
    what = f"{check}: " if check else ""
    if os.environ.get("CI") == "true":
        print(f"FAIL {what}not installed: {names}; CI is \"true\", where every desktop check must run: "
              f"apt-get install {packages}", flush=True)
        return 1
    print(f"SKIP {what}not installed: {names}; to run it: apt-get install {packages}", flush=True)
    return SKIP


def poll(what, timeout, probe, interval=0.05, error=None):
    """Calls probe() until it returns something other than None; after timeout seconds raises `error` (DesktopError
    when not given) naming `what`."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value is not None:
            return value
        if time.monotonic() >= deadline:
            raise (error or DesktopError)(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def _stop(proc, grace=3.0):
    if proc is None or proc.poll() is not None:
        return
    try:
        proc.terminate()
        proc.wait(grace)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    except ProcessLookupError:
        pass


# ---- the X server spoken to directly (Debian's python3-xlib) ------------------------------------------------------

def _xlib():
    """python3-xlib's modules, imported when first needed, so that a check on a machine without it can still say what
    to install (not_installed)."""
    import Xlib.display
    import Xlib.error
    import Xlib.X
    return Xlib


def _ignore_x_error(error, request):
    # An error of a request that has no reply (a window that went away before its events were selected): an answer
    # here, not a failure. python3-xlib would print it.
    pass


class XConnection:
    """A connection of its own to an X display, for reading properties, places and pixels of windows. Window ids are
    plain integers, as xdotool and xwininfo give them."""

    def __init__(self, display):
        xlib = _xlib()
        self._error = xlib.error.XError
        try:
            self.dpy = xlib.display.Display(display)
        except (xlib.error.DisplayError, OSError) as e:
            raise DesktopError(f"could not open X display {display} through python3-xlib: {e}") from None
        self.dpy.set_error_handler(_ignore_x_error)
        self.root = self.dpy.screen().root.id
        self._atoms = {}

    def close(self):
        if self.dpy is not None:
            self.dpy.close()
            self.dpy = None

    def window(self, win):
        return self.dpy.create_resource_object("window", win)

    def fileno(self):
        return self.dpy.fileno()

    def atom(self, name):
        if name not in self._atoms:
            self._atoms[name] = self.dpy.intern_atom(name)
        return self._atoms[name]

    def property(self, win, name, length=4096):
        """(format, bytes) of a window property, or None when the window does not have it (or is gone). 32-bit items
        come as C longs, as libX11 hands them over (the checks read them so)."""
        try:
            value = self.window(win).get_property(self.atom(name), _xlib().X.AnyPropertyType, 0, length)
        except self._error:
            return None
        if value is None or not value.property_type:
            return None
        if value.format == 32:
            size = ctypes.sizeof(ctypes.c_long)
            return 32, b"".join(int(v).to_bytes(size, sys.byteorder) for v in value.value)
        raw = value.value
        if value.format == 16:
            return 16, b"".join(int(v).to_bytes(2, sys.byteorder) for v in raw)
        return 8, raw.encode("latin-1") if isinstance(raw, str) else bytes(raw)

    def text(self, win, name):
        """A text property (UTF-8 or Latin-1) of the window, or None when it has none."""
        value = self.property(win, name)
        if value is None:
            return None
        raw = value[1]
        try:
            return raw.decode("utf-8")
        except UnicodeDecodeError:
            return raw.decode("latin-1")

    def window_property(self, win, name):
        """The first window id (or cardinal) held in a 32-bit property, or None."""
        value = self.property(win, name, 1)
        if value is None or value[0] != 32 or not value[1]:
            return None
        return int.from_bytes(value[1][:ctypes.sizeof(ctypes.c_long)], sys.byteorder)

    def size(self, win):
        """(width, height) of the window, or None when it is gone."""
        try:
            g = self.window(win).get_geometry()
        except self._error:
            return None
        return g.width, g.height

    def screen_position(self, win, x, y):
        """Where the window's point (x, y) is on the screen, or None when the window is gone."""
        try:
            at = self.window(self.root).translate_coords(self.window(win), x, y)
        except self._error:
            return None
        return at.x, at.y

    def pointer(self, win):
        """(the top-level window under the pointer, 0 for none; the pointer's place relative to win)."""
        top = self.window(self.root).query_pointer().child
        try:
            at = self.window(win).query_pointer()
        except self._error:
            return window_id(top), None
        return window_id(top), (at.win_x, at.win_y)

    def pixels(self, win, x, y, w, h):
        """The raw pixels of a rectangle of a window as the X server holds them, or None when they cannot be read
        (the window is gone or not viewable)."""
        try:
            return bytes(self.window(win).get_image(x, y, w, h, _xlib().X.ZPixmap, 0xFFFFFFFF).data)
        except self._error:
            return None

    def select(self, win, mask):
        """Asks for the window's events of the mask (its errors are ignored: the window may be gone)."""
        self.window(win).change_attributes(event_mask=mask)

    def pending(self):
        """The events the connection has read from the server, without waiting."""
        events = []
        while self.dpy.pending_events():
            events.append(self.dpy.next_event())
        return events

    def flush(self):
        self.dpy.flush()

    def sync(self):
        self.dpy.sync()


def window_id(value):
    """The id of a window as python3-xlib hands it over in an event (an object, or a number), 0 for none."""
    return value.id if hasattr(value, "id") else int(value or 0)


# ---- a session bus spoken to directly (Debian's python3-dbus) -----------------------------------------------------

class BusError(DesktopError):
    """A method call on a session bus was refused or not answered."""


class BusConnection:
    """A connection of its own to a desktop's session bus (its address, as Desktop.env has it), for method calls
    with arguments of simple types; the reply is waited for (no main loop: signals are not listened to)."""

    def __init__(self, address, timeout=10.0):
        import dbus
        self._dbus = dbus
        self.timeout = timeout
        try:
            self.bus = dbus.bus.BusConnection(address)
        except dbus.exceptions.DBusException as e:
            raise BusError(f"could not connect to the session bus {address}: {e.get_dbus_message()}") from None

    def call(self, destination, path, interface, member, signature="", *args):
        """Calls a method; returns the reply's first value (a string or object path as a str, a number as an int or
        float), None when it has none."""
        try:
            reply = self.bus.call_blocking(destination, path, interface, member, signature, args,
                                           timeout=self.timeout)
        except self._dbus.exceptions.DBusException as e:
            raise BusError(f"{interface}.{member}: {e.get_dbus_message()}") from None
        if isinstance(reply, tuple):
            reply = reply[0] if reply else None
        if isinstance(reply, str):
            return str(reply)
        return reply

    def close(self):
        self.bus.close()


class Event:
    """Something seen on the display: kind "map", "unmap", "destroy" (window), "reparent" (window into parent) or
    "active" (window: the new _NET_ACTIVE_WINDOW, 0 for none), "focus" (window: a top-level window that got the
    keyboard focus); t is time.monotonic() when it was seen."""

    __slots__ = ("t", "kind", "window", "parent", "override_redirect", "xy", "child")

    def __init__(self, t, kind, window, parent=0, override_redirect=False, xy=None, child=0):
        self.t, self.kind, self.window, self.parent, self.override_redirect = t, kind, window, parent, override_redirect
        self.xy, self.child = xy, child

    def __repr__(self):
        extra = f" into {self.parent:#x}" if self.kind == "reparent" else (" (override-redirect)"
                                                                            if self.override_redirect else "")
        if self.kind == "configure":
            extra = f" to {self.xy}"
        elif self.kind == "configure inside":
            extra = f": {self.child:#x} to {self.xy}"
        elif self.kind == "map inside":
            extra = " (the window it holds)"
        return f"{self.kind} {self.window:#x}{extra} at {self.t:.3f}"


class EventLog:
    """Watches the root window of a display from a thread of its own: windows mapped, unmapped, reparented,
    moved and destroyed among the root's children, every change of the active window, and the keyboard focus coming to a
    top-level window, each with the moment it was seen. A window manager may give a window the focus some time
    before it names it the active window (KWin: up to tens of milliseconds on a loaded machine), and a Qt program
    counts itself activated from the focus, so both are logged.

    The moments are those the events reached this process, a few milliseconds after the server sent them, the same
    for every kind of event, so that an interval between two of them is measured to that precision."""

    def __init__(self, display):
        self.x = XConnection(display)
        self.events = []
        self._changed = threading.Condition()
        self._stopping = False
        X = _xlib().X
        self._X = X
        self._active_atom = self.x.atom("_NET_ACTIVE_WINDOW")
        self.x.select(self.x.root, X.SubstructureNotifyMask | X.PropertyChangeMask)
        self.x.sync()
        self._thread = threading.Thread(target=self._run, name="x-events", daemon=True)
        self._thread.start()

    def close(self):
        self._stopping = True
        self._thread.join(5)
        if not self._thread.is_alive():
            self.x.close()

    def _run(self):
        fd = self.x.fileno()
        while not self._stopping:
            # Events read during a round trip of the loop (a property read for an event) wait in the connection's
            # queue, not on the socket: the socket is waited on only once the queue is empty.
            events = self.x.pending()
            if not events:
                select.select([fd], [], [], 0.1)
                continue
            for event in events:
                seen = self._read(event, time.monotonic())
                if seen is not None:
                    with self._changed:
                        self.events.append(seen)
                        self._changed.notify_all()

    def _read(self, event, t):
        X = self._X
        kind = event.type
        if kind in (X.MapNotify, X.UnmapNotify, X.DestroyNotify, X.ReparentNotify, X.ConfigureNotify, X.CreateNotify):
            # Each of these is reported on a window: the root, or a top-level window (a frame), watched only for the
            # moment the window it holds is mapped inside it.
            parent = window_id(event.parent if kind == X.CreateNotify else event.event)
            if parent != self.x.root:
                if kind == X.MapNotify:
                    return Event(t, "map inside", parent)
                if kind == X.ConfigureNotify:
                    # A window the frame holds moved within it: metacity, for one, widens a frame's invisible
                    # borders and moves the window in by as much, leaving it where it was on the screen.
                    return Event(t, "configure inside", parent, xy=(event.x, event.y), child=window_id(event.window))
                return None
        if kind == X.MapNotify:
            return Event(t, "map", window_id(event.window), override_redirect=bool(event.override))
        if kind == X.UnmapNotify:
            return Event(t, "unmap", window_id(event.window))
        if kind == X.DestroyNotify:
            return Event(t, "destroy", window_id(event.window))
        if kind == X.ConfigureNotify:
            # A top-level window (a frame, or a window no window manager took) moved or resized.
            return Event(t, "configure", window_id(event.window), xy=(event.x, event.y))
        if kind == X.ReparentNotify:
            return Event(t, "reparent", window_id(event.window), parent=window_id(event.parent), xy=(event.x, event.y))
        if kind == X.CreateNotify and not event.override:
            # Watched for the focus from its creation, before any window manager can give it the focus, and, when it
            # is a frame, for the window it holds being mapped inside it.
            self.x.select(window_id(event.window), X.FocusChangeMask | X.SubstructureNotifyMask)
            # Sent at once: the window manager maps the window inside a new frame moments after making it.
            self.x.flush()
            return Event(t, "create", window_id(event.window), xy=(event.x, event.y))
        if kind == X.FocusIn and event.mode in (X.NotifyNormal, X.NotifyWhileGrabbed) \
                and event.detail != X.NotifyPointer:
            return Event(t, "focus", window_id(event.window))
        if kind == X.PropertyNotify and event.atom == self._active_atom:
            return Event(t, "active", self.x.window_property(self.x.root, "_NET_ACTIVE_WINDOW") or 0)
        return None

    def now(self):
        """A mark for since(): the moment, after every event seen so far."""
        return time.monotonic()

    def since(self, t0, kind=None):
        with self._changed:
            return [e for e in self.events if e.t >= t0 and (kind is None or e.kind == kind)]

    def wait(self, what, timeout, match, t0=0.0):
        """The first event seen at or after t0 for which match(event) is true, waiting up to timeout seconds for it;
        DesktopError naming `what` when none comes."""
        deadline = time.monotonic() + timeout
        with self._changed:
            while True:
                for e in self.events:
                    if e.t >= t0 and match(e):
                        return e
                left = deadline - time.monotonic()
                if left <= 0:
                    raise DesktopError(f"timed out after {timeout} s waiting for {what}")
                self._changed.wait(min(left, 0.1))

    def wait_settled(self, win, what=None, timeout=5.0, quiet=SETTLE_QUIET):
        """Waits until the top-level window `win` (a frame, or a window no window manager took) has not been mapped,
        moved or resized for `quiet` seconds; DesktopError naming `what` when it is still moving after timeout
        seconds."""
        deadline = time.monotonic() + timeout
        with self._changed:
            while True:
                last = max((e.t for e in self.events if e.window == win
                            and e.kind in ("map", "map inside", "configure")), default=None)
                now = time.monotonic()
                if last is None or now - last >= quiet:
                    return
                if now >= deadline:
                    raise DesktopError(f"timed out after {timeout} s waiting for {what or f'window {win:#x}'} to "
                                       f"settle (last moved {now - last:.3f} s ago)")
                self._changed.wait(min(deadline - now, last + quiet - now))

    def moves_after_map(self, win, t0, holder=None):
        """The places the top-level window `win` (a frame, or a window no window manager took) was moved to after it
        was last shown since t0, each differing from where it stood when it was shown; None when it was not seen
        shown since t0. It is shown when it is mapped with what it holds mapped: KWin and mutter map a frame at the
        screen's corner, place it, and only then map the window inside.

        With `holder`, the frame's child that holds the program's window, the places are those of the holder on the
        screen (the frame's place and the holder's within it): a frame whose invisible borders grow moves, and
        moves the window inside it back by as much, and the learner sees nothing move."""
        with self._changed:
            everything = [e for e in self.events if e.window == win]
        if holder:
            everything = self._inside_places(everything, win, holder)
        # KWin creates a frame at the screen's corner and maps it there, with the window inside, before it gives it a
        # place in the same instant; the frame is not seen there. Until a frame has a place of its own it is not
        # placed.
        created = next((e.xy for e in everything if e.kind == "create"), None)
        placed_once = False
        kept = []
        for e in everything:
            if e.kind == "configure" and not placed_once:
                if e.xy == created:
                    continue
                placed_once = True
            kept.append(e)
        events = [e for e in kept if e.t >= t0]
        before = [e for e in kept if e.t < t0 and e.kind == "configure"]
        mapped = inside = False
        maps = []
        for i, e in enumerate(events):
            if e.kind in ("map", "map inside"):
                mapped, inside = mapped or e.kind == "map", inside or e.kind == "map inside"
                if mapped and (inside or not any(x.kind == "map inside" for x in events)):
                    maps.append(i)
            elif e.kind == "unmap":
                mapped = inside = False
        if not maps:
            return None
        placed = [e for e in before if e.kind == "configure"] + [e for e in events[:maps[-1]] if e.kind == "configure"]
        after = [e.xy for e in events[maps[-1] + 1:] if e.kind == "configure"]
        if placed:
            at = placed[-1].xy
        elif after:
            # Mapped before it was given any place (KWin maps a new frame at the screen's corner and places it in the
            # same instant): it is seen first at the first place it is given.
            at = after[0]
        else:
            return []
        return [xy for xy in after if xy != at]

    def _inside_places(self, events, frame, holder):
        """The frame's events with each of its places made the holder's on the screen, and each move of the holder
        within the frame a place of its own. A window manager that moves the frame and the holder within it by
        the same step at once (one of its requests each) is seen in two events, in either order: the two count as
        one change of place."""
        with self._changed:
            into = [Event(e.t, "configure inside", frame, xy=e.xy, child=holder) for e in self.events
                    if e.kind == "reparent" and e.window == holder and e.parent == frame and e.xy is not None]
        timeline = sorted(events + into, key=lambda e: e.t)
        offset, frame_at, placed = (0, 0), None, []
        i = 0
        while i < len(timeline):
            e = timeline[i]
            if e.kind == "configure inside" and e.child != holder:
                i += 1
                continue
            step = [e]
            nxt = timeline[i + 1] if i + 1 < len(timeline) else None
            pair = {"configure", "configure inside"}
            if (nxt is not None and {e.kind, nxt.kind} == pair and nxt.t - e.t < 0.05
                    and (nxt.kind != "configure inside" or nxt.child == holder)):
                step.append(nxt)
            for part in step:
                if part.kind == "configure inside":
                    offset = part.xy
                elif part.kind in ("configure", "create"):
                    frame_at = part.xy
            last = step[-1]
            if last.kind in ("configure", "configure inside", "create"):
                if frame_at is not None:
                    kind = "create" if last.kind == "create" else "configure"
                    placed.append(Event(last.t, kind, frame, xy=(frame_at[0] + offset[0], frame_at[1] + offset[1])))
            else:
                placed.append(last)
            i += len(step)
        return placed

    def active_changes(self, t0, t1=None):
        """The active-window changes seen between t0 and t1 (now when not given)."""
        return [e for e in self.since(t0, "active") if t1 is None or e.t <= t1]


class Desktop:
    def __init__(self, wm="openbox", size=(1280, 1024), dpi=None, env=None, workdir=None, bus=False):
        if wm not in WINDOW_MANAGERS:
            raise ValueError(f"unknown window manager {wm!r}; one of {WINDOW_MANAGERS}")
        self.wm = wm
        self.size = tuple(size)
        self.dpi = dpi
        self.workdir = os.path.abspath(workdir or tempfile.mkdtemp(prefix="desktop-"))
        os.makedirs(self.workdir, exist_ok=True)
        self.display = None
        self.env = None
        self._extra_env = dict(env or {})
        self._server = None  # Xvfb or weston
        self._wm = None
        self._host = None  # weston's host Xvfb
        self.input_display = None  # where xdotool sends input: the display itself, or weston's host
        self._children = []  # programs and focus holders, stopped first
        self._logs = []
        self._runtime_dir = None
        self._wayland_socket = None
        self._bus = None  # the session bus of a big desktop's window manager, or the one asked for
        self._wants_bus = bus or wm in _ON_A_BUS
        self.home = None  # that desktop's private home folder
        self.events = None  # EventLog of the display
        self.x = None  # XConnection for the checks

    # ---- life cycle ------------------------------------------------------------------------------------------

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self._shutdown()
            raise
        return self

    def __exit__(self, exc_type, exc, tb):
        if exc_type is not None and self.display:
            try:
                path = os.path.join(self.workdir, "failure.png")
                self.screenshot(path)
                print(f"screenshot of the failure: {path}", flush=True)
            except Exception:  # the report of the original failure matters more
                pass
        self._shutdown()
        return False

    def _log(self, name):
        f = open(os.path.join(self.workdir, name), "wb")
        self._logs.append(f)
        return f

    def _base_env(self):
        env = dict(os.environ)
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("WAYLAND_SOCKET", None)
        env["XDG_RUNTIME_DIR"] = self._runtime_dir
        env.update(self._extra_env)
        return env

    def _start(self):
        # A private runtime dir: weston's sockets and Qt's complaints stay out of the caller's; whatever carries it
        # in its environment was started for this desktop.
        self._runtime_dir = tempfile.mkdtemp(prefix="desktop-rt-")
        os.chmod(self._runtime_dir, 0o700)
        if self.wm in _ON_A_BUS:
            self._private_home()
        if self.wm == "weston":
            self._start_weston()
        else:
            self._server, self.display = self._start_xvfb("xvfb.log")
            self.input_display = self.display
        self.env = self._base_env()
        self.env["DISPLAY"] = self.display
        self.env["QT_QPA_PLATFORM"] = "xcb"
        # The X server answers once a client can query it (XWayland starts on the first connection).
        poll(f"X server {self.display}", 20,
              lambda: True if self._run(["xprop", "-root", "-len", "0", "_NET_SUPPORTED"], check=False)
              .returncode == 0 else None, interval=0.1)
        if self.dpi:
            xrdb = shutil.which("xrdb")
            if xrdb is None:
                raise DesktopError("xrdb (x11-xserver-utils) is needed to set Xft.dpi")
            subprocess.run([xrdb, "-merge"], input=f"Xft.dpi: {int(self.dpi)}\n".encode(), env=self.env, check=True)
        if self._wants_bus:
            self._start_bus()
        if self.wm in _WM_COMMANDS:
            self._start_wm()
        elif self.wm == "weston":
            # weston's X window manager announces itself like any other once XWayland is up.
            self._wait_wm_check(20)
            self._align_weston_pointer()
        if self.wm != "none":
            self._wait_wm_manages(60 if self.wm in _ON_A_BUS else 20)
        self.events = EventLog(self.display)
        self.x = XConnection(self.display)

    def _private_home(self):
        """A home, config, cache and data folder of its own inside the work dir, fresh for every run: KWin, xfconf
        and dconf keep their settings there instead of the user's home, and no earlier run's settings count."""
        self.home = os.path.join(self.workdir, "home")
        shutil.rmtree(self.home, ignore_errors=True)
        folders = {"HOME": self.home, "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
                   "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
                   "XDG_DATA_HOME": os.path.join(self.home, ".local", "share")}
        for path in folders.values():
            os.makedirs(path, exist_ok=True)
        self._extra_env = dict(folders, **self._extra_env)

    def _start_bus(self):
        """A session bus of this desktop's own, on a socket in its runtime dir; the window manager, the services
        the bus starts for it and the program all talk on it."""
        self._bus, self.env["DBUS_SESSION_BUS_ADDRESS"] = start_session_bus(self._runtime_dir, self.env,
                                                                            self._log("dbus.log"))

    def _start_xvfb(self, log):
        return start_xvfb(self.size, self._log(log))

    def _start_weston(self):
        w, h = self.size
        log = os.path.join(self.workdir, "weston.log")
        if os.path.exists(log):
            os.remove(log)
        self._host, self.input_display = self._start_xvfb("xvfb-host.log")
        env = self._base_env()
        env["DISPLAY"] = self.input_display
        self._wayland_socket = f"wl-desktop-{os.getpid()}"
        # weston 10 on its X11 backend (one output the size of the host screen, at its top left), the desktop
        # shell, and XWayland started by the --xwayland module, which picks the first free X display number
        # itself and says which in its log.
        self._server = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--use-pixman", f"--width={w}", f"--height={h}",
             "--xwayland", f"--socket={self._wayland_socket}", "--idle-time=0", f"--log={log}"],
            env=env, stdout=self._log("weston.out"), stderr=subprocess.STDOUT, start_new_session=True)

        def display_number():
            if self._server.poll() is not None:
                raise DesktopError(f"weston exited with status {self._server.returncode} (see {log})")
            try:
                with open(log, errors="replace") as f:
                    m = re.search(r"xserver listening on display (:\d+)", f.read())
            except FileNotFoundError:
                return None
            return m.group(1) if m else None

        self.display = poll("weston's XWayland display", 20, display_number, interval=0.1)

    def _align_weston_pointer(self):
        """weston's X11 backend moves its own pointer by the host pointer's motion, relative and clamped to its
        output, from wherever it began (not always where the host pointer is): a move of the host pointer to a
        point can leave weston's a fixed distance away, and every click then lands there. A move to the
        top-left corner and one to the bottom-right corner pin both pointers to the same corner whatever the
        distance between them was, and from then on they move together."""
        w, h = self.size
        for x, y in ((0, 0), (w - 1, h - 1)):
            self._input(["mousemove", "--sync", str(x), str(y)])

    def _start_wm(self):
        self._wm = subprocess.Popen(_WM_COMMANDS[self.wm], env=self.env, stdout=self._log(f"{self.wm}.log"),
                                    stderr=subprocess.STDOUT, start_new_session=True)
        # KWin and mutter take a few seconds to start on a loaded machine.
        self._wait_wm_check(60 if self.wm in _ON_A_BUS else 15)

    def _wait_wm_check(self, timeout):
        """Waits until a window manager has announced itself on the root window (_NET_SUPPORTING_WM_CHECK)."""
        def announced():
            if self._wm is not None and self._wm.poll() is not None:
                raise DesktopError(f"{self.wm} exited with status {self._wm.returncode}")
            out = self._run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False).stdout
            return True if "window id #" in out else None
        poll(f"the window manager ({self.wm}) to start", timeout, announced, interval=0.1)
        # Then the list of what it supports, which it sets in the same round of root-window setup.
        poll(f"the window manager ({self.wm}) to say what it supports", timeout,
             lambda: True if "_NET_SUPPORTED(ATOM) =" in self._run(["xprop", "-root", "_NET_SUPPORTED"],
                                                                  check=False).stdout else None, interval=0.1)

    def _wait_wm_manages(self, timeout):
        """Waits until the window manager manages a new window, as it must before the program starts: a small
        window of another program, which it marks with WM_STATE when it has taken it, closed again at once.

        A window mapped while the window manager is still taking over the screen can fall between its look at
        the windows already there and its taking of new ones, and is never managed: a probe not taken within a
        few seconds is closed and another one shown, until the timeout."""
        deadline = time.monotonic() + timeout
        attempt = 0
        while True:
            attempt += 1
            title = f"desktop-probe-{os.getpid()}-{attempt}"
            probe = subprocess.Popen(["xlogo", "-title", title, "-geometry", "20x20+0+0"], env=self.env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            seen = []
            try:
                def managed():
                    if probe.poll() is not None:
                        raise DesktopError(f"the probe window (xlogo) exited with status {probe.returncode}")
                    if self._wm is not None and self._wm.poll() is not None:
                        raise DesktopError(f"{self.wm} exited with status {self._wm.returncode}")
                    seen[:] = self._run(["xdotool", "search", "--name", f"^{title}$"], check=False).stdout.split()
                    return True if any("WM_STATE(WM_STATE)" in self._run(["xprop", "-id", w, "WM_STATE"],
                                                                          check=False).stdout
                                       for w in seen) else None
                left = deadline - time.monotonic()
                try:
                    poll(f"the window manager ({self.wm}) to manage a window", max(0.5, min(5.0, left)), managed,
                         interval=0.1)
                    return
                except DesktopError as e:
                    if time.monotonic() < deadline:
                        continue
                    windows = ", ".join(self.describe(int(w)) for w in seen) or "none"
                    raise DesktopError(f"{e} after {attempt} probe windows (the last: {windows})")
            finally:
                _stop(probe)

    def _shutdown(self):
        if self.events is not None:
            self.events.close()
            self.events = None
        if self.x is not None:
            self.x.close()
            self.x = None
        for proc in reversed(self._children):
            _stop(proc)
        self._children.clear()
        _stop(self._wm)
        self._wm = None
        if self._bus is not None:
            stop_bus(self._bus)
            self._bus = None
        if self._server is not None and self._server.poll() is None:
            # weston takes XWayland and its helpers down with it; signal the whole session to be sure.
            try:
                os.killpg(self._server.pid, signal.SIGTERM)
                self._server.wait(5)
            except (ProcessLookupError, subprocess.TimeoutExpired):
                try:
                    os.killpg(self._server.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                self._server.wait()
        self._server = None
        _stop(self._host)
        self._host = None
        self._stop_strays()
        for f in self._logs:
            f.close()
        self._logs.clear()
        if self._runtime_dir:
            shutil.rmtree(self._runtime_dir, ignore_errors=True)
            self._runtime_dir = None

    def _strays(self):
        """Processes still running that were started for this desktop (they carry its runtime dir)."""
        return strays(self._runtime_dir) if self._runtime_dir else []

    def _stop_strays(self):
        """Stops whatever this desktop started that is still running: nothing started for a desktop outlives it."""
        if not self._runtime_dir:
            return
        names = stop_strays(self._runtime_dir)
        if names:
            print(f"note: stopped what the desktop had left running: {', '.join(names)}", flush=True)

    # ---- running things --------------------------------------------------------------------------------------

    def _run(self, args, check=True, timeout=10, display=None):
        env = self.env if self.env is not None else dict(self._base_env(), DISPLAY=self.display)
        if display is not None and display != env.get("DISPLAY"):
            env = dict(env, DISPLAY=display)
        try:
            result = subprocess.run(args, env=env, capture_output=True, text=True, timeout=timeout)
        except subprocess.TimeoutExpired as e:
            raise DesktopError(f"{' '.join(args)} did not return within {timeout} s") from e
        if check and result.returncode != 0:
            raise DesktopError(f"{' '.join(args)} failed ({result.returncode}): {result.stderr.strip()}")
        return result

    def start_program(self, path, extra_env=None, args=()):
        """Starts the program on this desktop; its output goes to workdir/program.log (appended)."""
        env = dict(self.env)
        env.update(extra_env or {})
        log = open(os.path.join(self.workdir, "program.log"), "ab")
        self._logs.append(log)
        proc = subprocess.Popen([os.path.abspath(path), *args], env=env, stdout=log, stderr=subprocess.STDOUT)
        self._children.append(proc)
        return proc

    def start_focus_holder(self, geometry="100x100+1170+10"):
        """An xlogo window of another X client, activated so that it holds the focus; returns its id.

        The default places it in the top right corner, clear of the program's centred windows."""
        proc = subprocess.Popen(["xlogo", "-geometry", geometry], env=self.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self._children.append(proc)
        win = poll("the xlogo window", 10,
                    lambda: next((w for w in self.windows(r"^xlogo$") if self.window_pid(w) in (proc.pid, None)),
                                 None))
        self.activate(win)
        return win

    # ---- windows -------------------------------------------------------------------------------------------

    def windows(self, name_regex, visible=True):
        """Ids of the windows whose name matches the regular expression (viewable ones only, by default)."""
        args = ["xdotool", "search"]
        if visible:
            args.append("--onlyvisible")
        result = self._run(args + ["--name", name_regex], check=False)
        ids = [int(line) for line in result.stdout.split() if line.strip().isdigit()]
        # xdotool matches a part of the name with its own regex dialect; hold every hit to Python's full match.
        pattern = re.compile(name_regex)
        return [w for w in ids if pattern.search(self.window_name(w) or "")]

    def wait_window(self, name_regex, timeout=10, exclude=()):
        """The one visible window so named (leaving out the ids in exclude), once there is exactly one."""
        excluded = set(exclude)
        last = []

        def one():
            nonlocal last
            last = [w for w in self.windows(name_regex) if w not in excluded]
            return last[0] if len(last) == 1 else None
        try:
            return poll(f"one visible window named {name_regex!r}", timeout, one)
        except DesktopError as e:
            raise DesktopError(f"{e}; visible matches: {last}") from None

    def wait_gone(self, win, timeout=5):
        """Waits until the window is no longer viewable (hidden or destroyed)."""
        poll(f"window {win} to go", timeout, lambda: True if not self.is_viewable(win) else None)

    def wait_settled(self, win, timeout=5.0):
        """Waits until the window stands where the learner sees it: framed (where a window manager frames it) and its
        frame not moved for SETTLE_QUIET seconds; returns its outer geometry, read after the last move."""
        frame = self.toplevel_ancestor(win)
        self.events.wait_settled(frame, f"window {win:#x}", timeout)
        return self.outer_geometry(win)

    def window_name(self, win):
        result = self._run(["xdotool", "getwindowname", str(win)], check=False)
        return result.stdout.rstrip("\n") if result.returncode == 0 else None

    def window_pid(self, win):
        result = self._run(["xdotool", "getwindowpid", str(win)], check=False)
        return int(result.stdout) if result.returncode == 0 and result.stdout.strip().isdigit() else None

    def exists(self, win):
        return self._run(["xwininfo", "-id", str(win)], check=False).returncode == 0

    def is_viewable(self, win):
        result = self._run(["xwininfo", "-id", str(win)], check=False)
        return result.returncode == 0 and "Map State: IsViewable" in result.stdout

    def _wininfo(self, win):
        out = self._run(["xwininfo", "-id", str(win)]).stdout

        def field(name):
            m = re.search(rf"^\s*{re.escape(name)}:\s*(-?\d+)", out, re.M)
            if not m:
                raise DesktopError(f"xwininfo of {win} has no {name}")
            return int(m.group(1))
        return {
            "abs_x": field("Absolute upper-left X"), "abs_y": field("Absolute upper-left Y"),
            "rel_x": field("Relative upper-left X"), "rel_y": field("Relative upper-left Y"),
            "width": field("Width"), "height": field("Height"), "border": field("Border width"),
        }

    def client_geometry(self, win):
        """The client area in screen pixels: (x, y, width, height)."""
        info = self._wininfo(win)
        return (info["abs_x"], info["abs_y"], info["width"], info["height"])

    def frame_extents(self, win):
        """(left, right, top, bottom) from the window manager's _NET_FRAME_EXTENTS, or None when not set."""
        out = self._run(["xprop", "-id", str(win), "_NET_FRAME_EXTENTS"], check=False).stdout
        m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
        return tuple(int(v) for v in m.groups()) if m else None

    def toplevel_ancestor(self, win):
        """The child of the root window that holds win: the window manager's frame, or win itself."""
        return self.toplevel_and_holder(win)[0]

    def toplevel_and_holder(self, win):
        """The child of the root window that holds win (the window manager's frame, or win itself), and its child
        that holds win (win itself, or a window of the window manager's between the two; win where there is no
        frame)."""
        current, below = win, win
        for _ in range(16):
            out = self._run(["xwininfo", "-children", "-id", str(current)]).stdout
            root = re.search(r"Root window id:\s*(0x[0-9a-f]+)", out)
            parent = re.search(r"Parent window id:\s*(0x[0-9a-f]+)", out)
            if not root or not parent or parent.group(1) == root.group(1):
                return current, below
            current, below = int(parent.group(1), 16), current
        raise DesktopError(f"window {win}: no top-level ancestor found")

    def outer_geometry(self, win):
        """The window's outer frame as the window manager draws it: (x, y, width, height).

        The client area widened by _NET_FRAME_EXTENTS when the window manager sets them, otherwise the
        reparenting frame's own geometry (the client itself when nothing reparented it)."""
        x, y, w, h = self.client_geometry(win)
        extents = self.frame_extents(win)
        if extents is not None:
            left, right, top, bottom = extents
            return (x - left, y - top, w + left + right, h + top + bottom)
        frame = self.toplevel_ancestor(win)
        if frame == win:
            return (x, y, w, h)
        info = self._wininfo(frame)
        b = info["border"]
        return (info["abs_x"] - b, info["abs_y"] - b, info["width"] + 2 * b, info["height"] + 2 * b)

    def screen_size(self):
        out = self._run(["xwininfo", "-root"]).stdout
        w = re.search(r"^\s*Width:\s*(\d+)", out, re.M)
        h = re.search(r"^\s*Height:\s*(\d+)", out, re.M)
        return (int(w.group(1)), int(h.group(1)))

    def stacking(self):
        """Client windows bottom to top, from _NET_CLIENT_LIST_STACKING (empty without a window manager)."""
        out = self._run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], check=False).stdout
        return [int(v, 16) for v in re.findall(r"0x[0-9a-f]+", out)]

    # ---- input -----------------------------------------------------------------------------------------------

    def _input(self, args, timeout=10):
        """An xdotool input command, sent where input enters this desktop (weston: its host display)."""
        return self._run(["xdotool", *args], timeout=timeout, display=self.input_display)

    def move_pointer(self, x, y):
        """Moves the pointer to screen coordinates."""
        self._input(["mousemove", str(x), str(y)])

    def click(self, win, x, y, button=1):
        """An instant press and release at client-relative (x, y): no pause between the two. The pointer is moved
        there first, and the press is sent only when the window is the one under the pointer there (DesktopError
        naming the window that covers the point otherwise); under weston, where input goes through the compositor's
        host display, only the move comes first. A window just shown, or still being placed, is waited for first
        (_settle)."""
        self._settle(win)
        cx, cy, _, _ = self.client_geometry(win)
        # (Not --sync: xdotool waits for ever when the pointer is already there. The next xdotool call, a client of
        # its own, is served after this one's motion.)
        self._input(["mousemove", str(cx + x), str(cy + y)])
        if self.input_display == self.display:
            targets = (win, self.toplevel_ancestor(win))
            under = self.window_under_pointer()
            # A window manager's own passing window over the point (metacity draws a window's minimising as an
            # outline in an override-redirect window of its own) is waited out, for a few seconds at most.
            deadline = time.monotonic() + 3.0
            while under and under not in targets and time.monotonic() < deadline and self._passing(under):
                time.sleep(0.05)
                under = self.window_under_pointer()
            # 0: xdotool cannot tell (a window no window manager took, as after one died); the press goes.
            if under and under not in targets:
                raise DesktopError(f"the point ({x}, {y}) of window {win:#x} is covered by window "
                                   f"{self.describe(under)}")
        self._input(["mousedown", str(button), "mouseup", str(button)])

    def _settle(self, win, timeout=5.0):
        """Waits until the window stands where the learner sees it before a click is aimed at it: its frame not
        mapped or moved for SETTLE_QUIET seconds. A learner's click comes after the window has shown; one sent in
        the first milliseconds after the map can go to a window the window manager has not finished showing
        (mutter then takes the press for itself) or to where it stood before the window manager placed it. A
        window still moving after `timeout` seconds is clicked where it is then."""
        if self.events is None:
            return
        try:
            self.events.wait_settled(self.toplevel_ancestor(win), f"window {win:#x}", timeout)
        except DesktopError as e:
            print(f"note: {e}; clicking it where it is now", flush=True)

    def _passing(self, win):
        """An override-redirect window that belongs to no program's client (it has no _NET_WM_PID): the window
        manager's own, drawn for a moment."""
        out = self._run(["xwininfo", "-id", str(win)], check=False).stdout
        return "Override Redirect State: yes" in out and self.x.window_property(win, "_NET_WM_PID") is None

    def describe(self, win):
        """A window for a message: its id, name and geometry on the screen."""
        if not win:
            return "none"  # (xwininfo -id 0 would wait for a click that picks a window)
        out = self._run(["xwininfo", "-id", str(win)], check=False).stdout
        name = re.search(r'^xwininfo: Window id: \S+ (.*)$', out, re.M)
        corner = re.search(r"-geometry (\S+)", out)
        return (f"{win:#x} {name.group(1) if name else ''} {corner.group(1) if corner else ''}"
                f"{' (override-redirect)' if 'Override Redirect State: yes' in out else ''}").rstrip()

    def window_under_pointer(self):
        """The top-level window under the pointer (a window manager's frame, or a window without one), 0 for none."""
        out = self._run(["xdotool", "getmouselocation", "--shell"], check=False).stdout
        m = re.search(r"^WINDOW=(\d+)", out, re.M)
        return int(m.group(1)) if m else 0

    def drag(self, win, x, y, dx, dy, steps=10, pause=0.03):
        """Presses at client-relative (x, y) (a title bar: negative y), moves by (dx, dy) in steps, releases."""
        self._settle(win)
        cx, cy, _, _ = self.client_geometry(win)
        sx, sy = cx + x, cy + y
        self._input(["mousemove", str(sx), str(sy)])
        if self.input_display == self.display:
            under = self.window_under_pointer()
            # 0: xdotool cannot tell (a window no window manager took, as after one died); the press goes.
            if under and under not in (win, self.toplevel_ancestor(win)):
                raise DesktopError(f"the point ({x}, {y}) of window {win:#x} is covered by window "
                                   f"{self.describe(under)}")
        self._input(["mousedown", "1"])
        try:
            for i in range(1, steps + 1):
                time.sleep(pause)
                self._input(["mousemove", str(sx + dx * i // steps), str(sy + dy * i // steps)])
            time.sleep(0.1)
        finally:
            self._input(["mouseup", "1"])

    def key(self, *keys, win=None):
        """Presses xdotool key names (e.g. "Return", "ctrl+a") in order; with win, makes that window the active
        one first and sends the keys only once it is (DesktopError when it does not become active).

        Keys go through XTEST to whatever has the focus: synthetic events sent to a window are ignored by Qt."""
        if win is not None:
            self.focus(win)
        self._input(["key", "--clearmodifiers", *keys])

    def type(self, text, delay_ms=30):
        self._input(["type", "--clearmodifiers", "--delay", str(delay_ms), text], timeout=30)

    def activate(self, win, force=True, timeout=3.0):
        """Asks the window manager to activate (raise and focus) the window and waits up to timeout seconds for it.
        When it has not done so (no window manager, or one that refuses), and force is true, sets the X input focus
        directly. Returns whether the window is the active one afterwards."""
        if self.active_window() == win:
            return True
        if self.wm_supports("_NET_ACTIVE_WINDOW"):
            self._run(["xdotool", "windowactivate", str(win)], check=False)
            deadline = time.monotonic() + timeout
            while time.monotonic() < deadline:
                if self.active_window() == win:
                    return True
                time.sleep(0.02)
        if not force:
            return False
        self._run(["xdotool", "windowraise", str(win)], check=False)
        try:
            self._run(["xdotool", "windowfocus", "--sync", str(win)], check=False, timeout=5)
        except DesktopError:
            pass
        return self.active_window() == win

    def focus(self, win, timeout=3.0):
        """Makes the window the active one and returns once it is; DesktopError naming the active window when it
        does not become so."""
        if not self.activate(win, timeout=timeout):
            raise DesktopError(f"window {win:#x} did not become the active window (the active one is "
                               f"{self.active_window():#x})")

    def active_window(self):
        """The window manager's active window (_NET_ACTIVE_WINDOW), or the X input focus without one; 0 if none."""
        if self.wm_supports("_NET_ACTIVE_WINDOW"):
            return self.x.window_property(self.x.root, "_NET_ACTIVE_WINDOW") or 0
        result = self._run(["xdotool", "getwindowfocus", "-f"], check=False)
        return int(result.stdout) if result.returncode == 0 and result.stdout.strip().isdigit() else 0

    def wait_active(self, win, timeout=5.0):
        """Waits until the window is the active one (it was activated by its program or the window manager)."""
        poll(f"window {win:#x} to be the active window", timeout,
             lambda: True if self.active_window() == win else None, interval=0.02)

    def close_request(self, win):
        """The window manager's close command for the window (_NET_CLOSE_WINDOW through wmctrl)."""
        self._run(["wmctrl", "-i", "-c", hex(win)])

    def wm_supports(self, atom):
        """Whether the window manager announces the atom in _NET_SUPPORTED (read once it announces anything)."""
        if self.wm == "none":
            return False
        if not getattr(self, "_supported", None):
            out = self._run(["xprop", "-root", "_NET_SUPPORTED"], check=False).stdout
            self._supported = set(re.findall(r"\b_NET_[A-Z_]+\b", out))
        return atom in self._supported

    def shown_title(self, win):
        """The title the window manager shows for the window: its _NET_WM_VISIBLE_NAME where it sets one (a name
        it changed, such as "name <2>"), otherwise the window's own _NET_WM_NAME or WM_NAME."""
        for name in ("_NET_WM_VISIBLE_NAME", "_NET_WM_NAME", "WM_NAME"):
            text = self.x.text(win, name)
            if text is not None:
                return text
        return None

    def first_shown(self, win, t0):
        """When the window was first mapped at or after t0 (the moment from the event log): the map of its frame
        where the window manager put it in one, of the window itself otherwise. The window must be viewable now
        (its frame is looked up). None when no such map was seen."""
        frame = self.toplevel_ancestor(win)
        for e in self.events.since(t0, "map"):
            if e.window in (win, frame):
                return e.t
        return None

    # ---- pictures --------------------------------------------------------------------------------------------

    def screenshot(self, path, win=None):
        """A PNG of the whole screen, or of one window's outer frame (cut from the screen, so overlaps show).

        Under weston the picture is the compositor's output, taken from its host display."""
        args = ["import", "-window", "root"]
        if win is not None:
            x, y, w, h = self.outer_geometry(win)
            sw, sh = self.screen_size()
            x0, y0 = max(0, x), max(0, y)
            w, h = min(w - (x0 - x), sw - x0), min(h - (y0 - y), sh - y0)
            args += ["-crop", f"{w}x{h}+{x0}+{y0}", "+repage"]
        self._run(args + [path], timeout=30, display=self.input_display)
        return path

    def pixel(self, x, y):
        """The (r, g, b) colour of one screen pixel."""
        out = self._run(["import", "-window", "root", "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-"],
                        display=self.input_display).stdout
        m = re.search(r"\((\d+),(\d+),(\d+)", out.splitlines()[-1])
        if not m:
            raise DesktopError(f"could not read the pixel at {x},{y}: {out!r}")
        return tuple(int(v) for v in m.groups())


def main(argv=None):
    """`run`: a command on a private desktop, for scripts that are not Python (scripts/check-package.sh)."""
    import argparse
    ap = argparse.ArgumentParser(description="Runs a command on a private X desktop and stops everything started "
                                 "for it afterwards.")
    sub = ap.add_subparsers(dest="action", required=True)
    run = sub.add_parser("run", help="run COMMAND with DISPLAY on the desktop; exits with its status")
    run.add_argument("--wm", default="none", choices=WINDOW_MANAGERS)
    run.add_argument("--workdir", default=None, help="logs and screenshots (default: a new temporary folder)")
    run.add_argument("command", nargs=argparse.REMAINDER)
    args = ap.parse_args(argv)
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        ap.error("no command given")
    # What bringing the desktop up takes (the checks' own tools, xdotool and the rest, are not needed here).
    missing = [t for t in dict.fromkeys(_TOOLS_BY_WM[args.wm] + ("xprop", "python3-xlib")) if not installed(t)]
    if missing:
        return not_installed(missing, "desktop.py run")
    with Desktop(wm=args.wm, workdir=args.workdir) as d:
        print(f"desktop.py: X display {d.display} ({args.wm}), logs in {d.workdir}", flush=True)
        return subprocess.run(command, env=d.env).returncode


if __name__ == "__main__":
    sys.exit(main())

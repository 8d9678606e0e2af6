#!/usr/bin/env python3
"""Start-up and memory on a real X display, as a learner meets them.

    python3 bench/real_display.py --build build-bench [--runs 15] [--no-overlays]
    python3 bench/real_display.py --build build-bench --breakdown [--runs 15]

Starts a private Xvfb (its display number found with -displayfd, so no other run's display is touched) with
openbox on it, all inside dbus-run-session, as a desktop has a session bus, and times four programs there, in
alternating runs after one unmeasured run of each: the trainer (ui/sorami), the bare Qt Widgets window of the
splash window's size (bench_display_floor), the same window writing one line of text (bench_display_floor --text),
and Debian's kanatest as a native peer.

For every run, measured from outside through the X server, from the moment just before the program is spawned:

  mapped    its first top-level window became viewable: the MapNotify of the window manager's frame around it,
            seen on the root window (openbox maps the client inside the frame first, then the frame);
  painted   its first frame drawn: the first DAMAGE event on the client window after which the window's pixels
            are no longer a plain fill of one colour (the background a server paints on map) -- or are the window's
            settled picture, for the bare window, which is a plain white fill;
  memory    peak resident memory (VmHWM) once the window is painted and the program has gone idle: no thread
            has run over five samples 2 ms apart (its threads' run time in /proc/PID/task/*/schedstat);

and for the trainer also the same memory once the setup window is up (the splash hands over after five seconds),
and once Help > Help... and Help > About... have been opened from its menu bar with xdotool (the help window closed
again before the about window, as the program allows one at a time).

Prints the medians with the range (min-max) and the ratios to the text floor side by side, and exits with 0 when
the targets are met, 1 when one is missed, 2 when the measuring itself failed. Targets: the trainer's first frame
painted within 1.1x the text floor's and 0.9x kanatest's, its peak memory after the first window within 1.2x the
text floor's.

--breakdown times the trainer alone under environment toggles (no input-method plugin, no session bus, the
accessibility bridge forced on, the plain Qt way of SORAMI_PLAIN_QT), each alternating with the unchanged program,
and prints the medians and the difference each makes; it has no targets.

Nothing started here outlives it: the display server, the window manager, the bus and any service the bus started
all carry a private XDG_RUNTIME_DIR, and whatever still carries it at the end is stopped.

Standard library only; Debian's xvfb, openbox, dbus-daemon (dbus-run-session), xdotool, kanatest, libx11-6 and
libxdamage1 (bench/run.sh installs what is missing).
"""

import argparse
import ctypes
import ctypes.util
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

INNER_FLAG = "--inside-session"
TITLE = ":::Sorami [Hiragana and Katakana]:::"
SPLASH_SIZE = (328, 176)
# Client-relative points of the trainer's windows (as tests/desktop uses them): the Help menu's title in the menu
# bar, a point of the help window's chart and of the about window's picture, where a click closes each.
MENU_HELP_X = 57
SETUP_PICTURE_HEIGHT = 324
HELP_CLOSE_POINT = (400, 300)
ABOUT_CLOSE_POINT = (103, 50)
SCREEN = (1280, 1024)
# Longest wait for any one state; a program that does not get there fails the run.
STATE_TIMEOUT = 20.0
# The program counts as idle when none of its threads has run across this many samples this far apart.
IDLE_SAMPLES = 5
IDLE_INTERVAL = 0.002

# The trainer's figure against a program's, at most: (label, figure key, program, ratio).
TARGETS = [
    ("first frame painted", "painted", "text floor", 1.1),
    ("first frame painted", "painted", "kanatest", 0.9),
    ("peak memory, first window", "hwm", "text floor", 1.2),
]


class BenchError(RuntimeError):
    pass


# ---- libX11 and libXdamage through ctypes ---------------------------------------------------------------------

_CREATE_NOTIFY, _DESTROY_NOTIFY, _UNMAP_NOTIFY, _MAP_NOTIFY, _REPARENT_NOTIFY = 16, 17, 18, 19, 21
_STRUCTURE_NOTIFY_MASK = 1 << 17
_SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
_Z_PIXMAP = 2
_ANY_PROPERTY_TYPE = 0
_DAMAGE_REPORT_NON_EMPTY = 3


def _event_struct(name, *fields):
    head = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
            ("display", ctypes.c_void_p)]
    return type(name, (ctypes.Structure,), {"_fields_": head + list(fields)})


_XMapEvent = _event_struct("_XMapEvent", ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                           ("override_redirect", ctypes.c_int))
_XUnmapEvent = _event_struct("_XUnmapEvent", ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                             ("from_configure", ctypes.c_int))
_XReparentEvent = _event_struct("_XReparentEvent", ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                                ("parent", ctypes.c_ulong), ("x", ctypes.c_int), ("y", ctypes.c_int),
                                ("override_redirect", ctypes.c_int))
_XDestroyEvent = _event_struct("_XDestroyEvent", ("event", ctypes.c_ulong), ("window", ctypes.c_ulong))
_XDamageEvent = _event_struct("_XDamageEvent", ("drawable", ctypes.c_ulong), ("damage", ctypes.c_ulong),
                              ("level", ctypes.c_int), ("more", ctypes.c_int), ("timestamp", ctypes.c_ulong))


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xmap", _XMapEvent), ("xunmap", _XUnmapEvent),
                ("xreparent", _XReparentEvent), ("xdestroywindow", _XDestroyEvent), ("xdamage", _XDamageEvent),
                ("pad", ctypes.c_long * 24)]


class _XImage(ctypes.Structure):
    # The head of Xlib's XImage: enough to read the pixels.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


@ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
def _ignore_x_error(_display, _error):
    # Xlib's own handler ends the process; a window that went away between an event and a question about it is an
    # answer here (the question returns nothing), not a failure.
    return 0


def _load_x():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    damage = ctypes.CDLL(ctypes.util.find_library("Xdamage") or "libXdamage.so.1")
    c_ulong, c_int, c_uint, c_void_p, byref = ctypes.c_ulong, ctypes.c_int, ctypes.c_uint, ctypes.c_void_p, ctypes.POINTER
    signatures = {
        (x11, "XOpenDisplay"): ([ctypes.c_char_p], c_void_p),
        (x11, "XCloseDisplay"): ([c_void_p], c_int),
        (x11, "XDefaultRootWindow"): ([c_void_p], c_ulong),
        (x11, "XInternAtom"): ([c_void_p, ctypes.c_char_p, c_int], c_ulong),
        (x11, "XSelectInput"): ([c_void_p, c_ulong, ctypes.c_long], c_int),
        (x11, "XSync"): ([c_void_p, c_int], c_int),
        (x11, "XFlush"): ([c_void_p], c_int),
        (x11, "XPending"): ([c_void_p], c_int),
        (x11, "XNextEvent"): ([c_void_p, byref(_XEvent)], c_int),
        (x11, "XConnectionNumber"): ([c_void_p], c_int),
        (x11, "XGetWindowProperty"): ([c_void_p, c_ulong, c_ulong, ctypes.c_long, ctypes.c_long, c_int, c_ulong,
                                       byref(c_ulong), byref(c_int), byref(c_ulong), byref(c_ulong),
                                       byref(c_void_p)], c_int),
        (x11, "XGetGeometry"): ([c_void_p, c_ulong, byref(c_ulong), byref(c_int), byref(c_int), byref(c_uint),
                                 byref(c_uint), byref(c_uint), byref(c_uint)], c_int),
        (x11, "XTranslateCoordinates"): ([c_void_p, c_ulong, c_ulong, c_int, c_int, byref(c_int), byref(c_int),
                                          byref(c_ulong)], c_int),
        (x11, "XGetImage"): ([c_void_p, c_ulong, c_int, c_int, c_uint, c_uint, c_ulong, c_int], byref(_XImage)),
        (x11, "XDestroyImage"): ([byref(_XImage)], c_int),
        (x11, "XFree"): ([c_void_p], c_int),
        (x11, "XSetErrorHandler"): ([c_void_p], c_void_p),
        (damage, "XDamageQueryExtension"): ([c_void_p, byref(c_int), byref(c_int)], c_int),
        (damage, "XDamageCreate"): ([c_void_p, c_ulong, c_int], c_ulong),
        (damage, "XDamageSubtract"): ([c_void_p, c_ulong, c_ulong, c_ulong], None),
    }
    for (lib, name), (args, result) in signatures.items():
        function = getattr(lib, name)
        function.argtypes, function.restype = args, result
    x11.XSetErrorHandler(ctypes.cast(_ignore_x_error, c_void_p))
    return x11, damage


class Display:
    """One connection to the display that watches everything the benchmark needs: windows created, reparented,
    mapped and unmapped among the root's children (and the clients inside the window manager's frames), and the
    drawing into client windows (DAMAGE), each event stamped with time.monotonic() as it is read."""

    def __init__(self, name):
        self.x, self.xd = _load_x()
        self.dpy = self.x.XOpenDisplay(name.encode())
        if not self.dpy:
            raise BenchError(f"cannot open the display {name}")
        self.root = self.x.XDefaultRootWindow(self.dpy)
        self.fd = self.x.XConnectionNumber(self.dpy)
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not self.xd.XDamageQueryExtension(self.dpy, ctypes.byref(event_base), ctypes.byref(error_base)):
            raise BenchError("the X server has no DAMAGE extension")
        self.damage_notify = event_base.value
        self.x.XSelectInput(self.dpy, self.root, _SUBSTRUCTURE_NOTIFY_MASK)
        self.x.XSync(self.dpy, 0)
        self._event = _XEvent()
        self.handler = None

    def close(self):
        if self.dpy:
            self.x.XCloseDisplay(self.dpy)
            self.dpy = None

    def window_property(self, win, name):
        """The first 32-bit item of a window's property, or None."""
        kind, fmt, count, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        atom = self.x.XInternAtom(self.dpy, name.encode(), 0)
        status = self.x.XGetWindowProperty(self.dpy, win, atom, 0, 1, 0, _ANY_PROPERTY_TYPE,
                                           ctypes.byref(kind), ctypes.byref(fmt), ctypes.byref(count),
                                           ctypes.byref(after), ctypes.byref(data))
        try:
            if status != 0 or not data.value or fmt.value != 32 or count.value < 1:
                return None
            return ctypes.c_ulong.from_address(data.value).value
        finally:
            if data.value:
                self.x.XFree(data)

    def pid_of(self, win):
        return self.window_property(win, "_NET_WM_PID")

    def size_of(self, win):
        root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        if not self.x.XGetGeometry(self.dpy, win, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                                   ctypes.byref(w), ctypes.byref(h), ctypes.byref(border), ctypes.byref(depth)):
            return None
        return w.value, h.value

    def screen_position(self, win, x, y):
        sx, sy, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        if not self.x.XTranslateCoordinates(self.dpy, win, self.root, x, y, ctypes.byref(sx), ctypes.byref(sy),
                                            ctypes.byref(child)):
            raise BenchError(f"window {win:#x} is gone")
        return sx.value, sy.value

    def pixels(self, win):
        """The window's pixels as the server holds them, or None when they cannot be read."""
        size = self.size_of(win)
        if size is None:
            return None
        image = self.x.XGetImage(self.dpy, win, 0, 0, size[0], size[1], ctypes.c_ulong(-1).value, _Z_PIXMAP)
        if not image:
            return None
        try:
            data = image.contents
            return ctypes.string_at(data.data, data.bytes_per_line * data.height)
        finally:
            self.x.XDestroyImage(image)

    def watch_client(self, win):
        """Its own map and unmap events, and a DAMAGE object that reports the first drawing into it."""
        self.x.XSelectInput(self.dpy, win, _STRUCTURE_NOTIFY_MASK)
        damage = self.xd.XDamageCreate(self.dpy, win, _DAMAGE_REPORT_NON_EMPTY)
        self.x.XFlush(self.dpy)
        return damage

    def repaired(self, damage):
        # Clears what was reported, so that the next drawing is reported again.
        self.xd.XDamageSubtract(self.dpy, damage, 0, 0)

    def pump(self, until, timeout, what):
        """Hands every event to self.handler(kind, event, t) until until() is true; BenchError naming `what` after
        timeout seconds."""
        deadline = time.monotonic() + timeout
        x, dpy, event = self.x, self.dpy, self._event
        while not until():
            while x.XPending(dpy):
                x.XNextEvent(dpy, ctypes.byref(event))
                self.handler(event, time.monotonic())
                if until():
                    return
            left = deadline - time.monotonic()
            if left <= 0:
                raise BenchError(f"timed out after {timeout:.0f} s waiting for {what}")
            select.select([self.fd], [], [], min(left, IDLE_INTERVAL))


# ---- one program run -------------------------------------------------------------------------------------------

def read_status(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    raise BenchError(f"no {key} for process {pid}")


def run_time_ns(pid):
    """The run time of all the process's threads so far."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass  # a thread that ended between the listing and the reading
    return total


class Client:
    """A top-level window of the program under watch."""

    def __init__(self, window, frame):
        self.window = window
        self.frame = frame          # the window manager's frame; the window itself when none took it
        self.size = None
        self.damage = None
        self.mapped = None          # its frame's MapNotify: viewable
        self.unmapped = None
        self.frames = []            # (t, pixels) after each drawing reported since it was mapped


class Run:
    """One start of a program, watched on the display from just before it is spawned."""

    def __init__(self, display, argv, env, log):
        self.d = display
        self.clients = {}          # client window -> Client, in the order they were taken
        self.popups = []           # override-redirect windows of the program mapped (menus), with the moment
        self.pid = None
        self.d.handler = self._on_event
        out = os.open(log, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644)
        try:
            actions = [(os.POSIX_SPAWN_DUP2, out, 1), (os.POSIX_SPAWN_DUP2, out, 2)]
            # The wall clock too, to set the events beside a trace's time stamps.
            self.clock_offset = time.time() - time.monotonic()
            self.spawned = time.monotonic()
            # A session of its own, so that ending it ends whatever it started (a tracer's tracee).
            self.pid = os.posix_spawn(argv[0], argv, env, file_actions=actions, setsid=True)
        finally:
            os.close(out)

    # -- events

    def _mine(self, win):
        pid = self.d.pid_of(win)
        if pid is None:
            return False
        if pid == self.pid:
            return True
        # A program started through another (strace): the window is its child's.
        try:
            with open(f"/proc/{pid}/stat") as f:
                return int(f.read().rsplit(")", 1)[1].split()[1]) == self.pid
        except (OSError, ValueError, IndexError):
            return False

    def _take(self, window, frame, t):
        client = Client(window, frame)
        client.damage = self.d.watch_client(window)
        client.size = self.d.size_of(window)
        self.clients[window] = client
        return client

    def _on_event(self, event, t):
        d = self.d
        kind = event.type
        if kind == _REPARENT_NOTIFY and event.xreparent.event == d.root:
            # A window leaving the root for a frame: the window manager has taken it, before it maps the frame.
            e = event.xreparent
            if e.window not in self.clients and e.parent != d.root and self._mine(e.window):
                self._take(e.window, e.parent, t)
        elif kind == _MAP_NOTIFY:
            e = event.xmap
            if e.event == d.root:
                if e.override_redirect:
                    if self._mine(e.window):
                        self.popups.append((e.window, t))
                    return
                for client in self.clients.values():
                    if client.frame == e.window and client.mapped is None:
                        client.mapped = t
                        return
                if e.window not in self.clients and self._mine(e.window):
                    # Not taken by a window manager: the window itself is what is seen.
                    client = self._take(e.window, e.window, t)
                    client.mapped = t
        elif kind == _UNMAP_NOTIFY:
            e = event.xunmap
            client = self.clients.get(e.window)
            if client is not None and e.event == e.window and client.mapped is not None:
                client.unmapped = t
        elif kind == d.damage_notify:
            e = event.xdamage
            client = self.clients.get(e.drawable)
            if client is not None:
                d.repaired(e.damage)
                if client.mapped is not None:
                    client.frames.append((t, d.pixels(client.window)))

    # -- states

    def pump(self, until, what, timeout=STATE_TIMEOUT):
        def done():
            if until():
                return True
            if self.exited():
                raise BenchError(f"the program ended while waiting for {what}")
            return False
        self.d.pump(done, timeout, what)

    def exited(self):
        try:
            got, _ = os.waitpid(self.pid, os.WNOHANG)
        except ChildProcessError:
            return True
        if got:
            self.pid = None
            return True
        return False

    def wait_client(self, what, match=lambda c: True, after=(), timeout=STATE_TIMEOUT):
        """The next of the program's top-level windows mapped that match() accepts and is not in `after`."""
        found = []

        def seen():
            for client in self.clients.values():
                if client.window not in after and client.mapped is not None and match(client):
                    found.append(client)
                    return True
            return False
        self.pump(seen, what, timeout)
        return found[0]

    def wait_idle(self, what):
        """Waits until the program has gone idle: none of its threads has run over IDLE_SAMPLES samples
        IDLE_INTERVAL apart, events still being read meanwhile."""
        state = {"last": run_time_ns(self.pid), "quiet": 0, "at": time.monotonic()}

        def idle():
            now = time.monotonic()
            if now - state["at"] < IDLE_INTERVAL:
                return False
            state["at"] = now
            ran = run_time_ns(self.pid)
            state["quiet"] = state["quiet"] + 1 if ran == state["last"] else 0
            state["last"] = ran
            return state["quiet"] >= IDLE_SAMPLES
        self.pump(idle, f"the program to go idle ({what})")

    def wait_popup(self, after_count):
        self.pump(lambda: len(self.popups) > after_count, "the menu to open")
        return self.popups[after_count][0]

    def painted_at(self, client):
        """The moment of the first drawing after which the window no longer shows a plain fill of one colour, or
        shows its settled picture (read now), or None when there has been none such yet."""
        settled = self.d.pixels(client.window)
        for t, pixels in client.frames:
            if pixels is None:
                continue
            if pixels == settled or pixels != pixels[:4] * (len(pixels) // 4):
                return t
        return None

    def wait_painted(self, client, what):
        """Waits until the window has been painted and the program has gone idle; the moment it was painted.
        Idle alone is not enough: a program waiting on the X server or the window manager runs no thread either."""
        deadline = time.monotonic() + STATE_TIMEOUT
        seen = 0
        while True:
            self.pump(lambda: len(client.frames) > seen, f"{what} painted", max(deadline - time.monotonic(), 0.1))
            seen = len(client.frames)
            self.wait_idle(what)
            painted = self.painted_at(client)
            if painted is not None:
                return painted

    def stop(self):
        if self.pid is None:
            return
        try:
            os.killpg(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        deadline = time.monotonic() + 5
        while not self.exited():
            if time.monotonic() > deadline:
                os.killpg(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
                self.pid = None
                return
            select.select([], [], [], 0.005)


def xdotool(env, *args):
    subprocess.run(["xdotool", *args], env=env, check=True, stdout=subprocess.DEVNULL, timeout=20)


def click(run, env, win, x, y):
    sx, sy = run.d.screen_position(win, x, y)
    xdotool(env, "mousemove", str(sx), str(sy), "click", "1")


def open_menu_item(run, env, setup, downs):
    """Help > its item number `downs`, by a click on the menu's title and keys once the menu is open."""
    menu_height = setup.size[1] - SETUP_PICTURE_HEIGHT
    before = len(run.popups)
    click(run, env, setup.window, MENU_HELP_X, max(menu_height // 2, 1))
    run.wait_popup(before)
    xdotool(env, "key", *(["Down"] * downs), "Return")


def measure(display, program, env, log, overlays):
    """One start of the program: its figures, or BenchError."""
    run = Run(display, program.argv, env, log)
    try:
        first = run.wait_client("its first window")
        painted = run.wait_painted(first, "first window")
        # Times in milliseconds, memory in KiB.
        figures = {
            "mapped": (first.mapped - run.spawned) * 1e3,
            "painted": (painted - run.spawned) * 1e3,
            "hwm": read_status(run.pid, "VmHWM"),
        }
        if program.name == "sorami" and overlays:
            setup = run.wait_client("the setup window", lambda c: c.size is not None and c.size[0] > SPLASH_SIZE[0]
                                    and c.size[1] > SPLASH_SIZE[1], after=[first.window])
            run.wait_painted(setup, "the setup window")
            figures["hwm-setup"] = read_status(run.pid, "VmHWM")
            taken = set(run.clients)

            open_menu_item(run, env, setup, 2)
            help_window = run.wait_client("the help window", after=taken)
            run.wait_painted(help_window, "the help window")
            click(run, env, help_window.window, *HELP_CLOSE_POINT)
            run.pump(lambda: help_window.unmapped is not None, "the help window to close")
            run.wait_idle("help window closed")
            taken = set(run.clients)

            open_menu_item(run, env, setup, 1)
            about = run.wait_client("the about window", after=taken)
            run.wait_painted(about, "the about window")
            figures["hwm-overlays"] = read_status(run.pid, "VmHWM")
            click(run, env, about.window, *ABOUT_CLOSE_POINT)
            run.pump(lambda: about.unmapped is not None, "the about window to close")
            # The pointer back out of the way of the next program's window.
            xdotool(env, "mousemove", str(SCREEN[0] - 1), str(SCREEN[1] - 1))
        return figures
    finally:
        run.stop()


# ---- the desktop -----------------------------------------------------------------------------------------------

class Program:
    def __init__(self, name, argv, env=None):
        self.name, self.argv, self.env = name, argv, env or {}


def start_display(workdir):
    read_fd, write_fd = os.pipe()
    log = open(os.path.join(workdir, "xvfb.log"), "wb")
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp",
         "-noreset"], pass_fds=(write_fd,), stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
    os.close(write_fd)
    number = b""
    with os.fdopen(read_fd, "rb") as pipe:
        ready, _, _ = select.select([pipe], [], [], 20)
        if ready:
            number = pipe.readline()
    log.close()
    if not number.strip().isdigit():
        server.kill()
        server.wait()
        raise BenchError("Xvfb did not report a display number (see xvfb.log)")
    return server, ":" + number.strip().decode()


def start_window_manager(env, workdir):
    log = open(os.path.join(workdir, "openbox.log"), "wb")
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=log, stderr=subprocess.STDOUT,
                          start_new_session=True)
    log.close()
    return wm


def wait_managed(display, env, workdir, wm, floor):
    """Waits until the window manager frames a new window: once it has announced itself on the root window, a
    floor window is started (and ended) until one is framed, since a window mapped while the window manager is
    still taking over the screen can be left unmapped or unmanaged. Doubles as a warm-up of the display."""
    deadline = time.monotonic() + 30

    def check_window():
        if wm.poll() is not None:
            raise BenchError(f"openbox exited with status {wm.returncode} (see openbox.log)")
        return display.window_property(display.root, "_NET_SUPPORTING_WM_CHECK")
    while not check_window():
        if time.monotonic() > deadline:
            raise BenchError("openbox did not announce itself within 30 s")
        select.select([], [], [], 0.01)
    while True:
        run = Run(display, floor, env, os.path.join(workdir, "programs.log"))
        try:
            first = run.wait_client("a first window on the new desktop", timeout=5)
            if first.frame != first.window:
                return
        except BenchError:
            if time.monotonic() > deadline:
                raise BenchError("openbox did not take a window within 30 s")
        finally:
            run.stop()


def median(values):
    return statistics.median(values)


def spread(values):
    return min(values), max(values)


def report(results, programs, runs, overlays):
    names = [p.name for p in programs]
    width = 21

    def cell(values, scale, unit):
        if not values:
            return "-".rjust(width)
        lo, hi = spread(values)
        return f"{median(values) / scale:7.1f} ({lo / scale:.1f}-{hi / scale:.1f}){unit}".rjust(width)

    print(f"Real display: Xvfb {SCREEN[0]}x{SCREEN[1]}x24, openbox, a D-Bus session bus; {runs} runs of each program, "
          "alternating;")
    print("median (min-max); times from just before the program is spawned.\n")
    print(f"{'figure':<28}" + "".join(n.rjust(width) for n in names))
    rows = [("first window mapped", "mapped", 1, " ms"), ("first frame painted", "painted", 1, " ms"),
            ("peak memory, first window", "hwm", 1024, " MiB")]
    if overlays:
        rows += [("  setup window up", "hwm-setup", 1024, " MiB"),
                 ("  help and about opened", "hwm-overlays", 1024, " MiB")]
    for label, key, scale, unit in rows:
        print(f"{label:<28}" + "".join(cell(results[n].get(key, []), scale, unit) for n in names))

    base = results["text floor"]
    print(f"\n{'ratio to the text floor':<28}" + "".join(n.rjust(width) for n in names))
    for label, key in (("first window mapped", "mapped"), ("first frame painted", "painted"),
                       ("peak memory, first window", "hwm")):
        line = f"{label:<28}"
        for n in names:
            line += f"{median(results[n][key]) / median(base[key]):20.2f}x"
        print(line)

    print("\ntargets (the trainer against the program named):")
    met = True
    for label, key, against, target in TARGETS:
        ratio = median(results["sorami"][key]) / median(results[against][key])
        ok = ratio <= target
        met &= ok
        print(f"  {label:<26} {ratio:6.2f}x {against:<11} <= {target:.2f}x  {'ok' if ok else 'MISSED'}")
    return met


def benchmark(args, display, env, workdir):
    build = os.path.abspath(args.build)
    floor = os.path.join(build, "bench", "bench_display_floor")
    programs = [Program("sorami", [os.path.join(build, "ui", "sorami")]),
                Program("text floor", [floor, "--text"]),
                Program("bare floor", [floor]),
                Program("kanatest", [shutil.which("kanatest") or "/usr/games/kanatest"])]
    for p in programs:
        if not os.access(p.argv[0], os.X_OK):
            raise BenchError(f"{p.argv[0]} is not there (build it, or install Debian's {p.name})")
    log = os.path.join(workdir, "programs.log")
    results = {p.name: {} for p in programs}
    # One unmeasured run of each: disk caches, font caches and the dynamic loader warmed.
    for p in programs:
        measure(display, p, dict(env, **p.env), log, overlays=False)
    for i in range(args.runs):
        # Each round starts with another program, which spreads any drift over all of them.
        order = programs[i % len(programs):] + programs[:i % len(programs)]
        for p in order:
            figures = measure(display, p, dict(env, **p.env), log, overlays=args.overlays)
            for key, value in figures.items():
                results[p.name].setdefault(key, []).append(value)
        print(f"  round {i + 1}/{args.runs} done", file=sys.stderr, flush=True)
    return report(results, programs, args.runs, args.overlays)


BREAKDOWN_VARIANTS = [
    ("no input-method plugin (QT_IM_MODULE=none)", {"QT_IM_MODULE": "none"}),
    ("no session bus (DBUS_SESSION_BUS_ADDRESS unreachable)", {"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent"}),
    ("the plain Qt way (SORAMI_PLAIN_QT=1)", {"SORAMI_PLAIN_QT": "1"}),
]
# Measured once the accessibility bus runs, as on a desktop with assistive technology at hand.
ACCESSIBILITY_VARIANTS = [
    ("accessibility bridge forced on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)", {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}),
]


def compare(args, display, program, env, log, variants):
    """The unchanged program and each variant, alternating: (base figures, [(label, figures)])."""
    base = {"mapped": [], "painted": [], "hwm": []}
    lines = []
    for label, toggle in variants:
        changed = {"mapped": [], "painted": [], "hwm": []}
        for i in range(args.runs):
            pair = [(base, env), (changed, dict(env, **toggle))]
            for into, with_env in (pair if i % 2 == 0 else pair[::-1]):
                figures = measure(display, program, with_env, log, overlays=False)
                for key in into:
                    into[key].append(figures[key])
        lines.append((label, changed))
    return base, lines


def print_comparison(title, base, lines):
    print(f"{title:<72}{median(base['mapped']):8.1f}ms{median(base['painted']):8.1f}ms"
          f"{median(base['hwm']) / 1024:7.1f}MiB")
    for label, changed in lines:
        print(f"  {label:<70}{median(changed['mapped']) - median(base['mapped']):+8.1f}ms"
              f"{median(changed['painted']) - median(base['painted']):+8.1f}ms"
              f"{(median(changed['hwm']) - median(base['hwm'])) / 1024:+7.1f}MiB")


# Moments in a start-up as a system-call trace shows them: the first call matching each, in the order they come.
TRACE_MARKS = [
    ("the dynamic loader maps the first library", lambda c: c.startswith("openat(") and ".so" in c),
    ("Qt looks for the platform plugin", lambda c: "qt6/plugins/platforms\"" in c),
    ("connected to the X server", lambda c: c.startswith("connect(") and ".X11-unix" in c),
    ("platform theme plugins looked at", lambda c: "qt6/plugins/platformthemes\"" in c),
    ("input-method plugins looked at", lambda c: "qt6/plugins/platforminputcontexts\"" in c),
    ("image-format plugins looked at (JPEG artwork)", lambda c: "qt6/plugins/imageformats\"" in c),
    ("connected to the session bus", lambda c: c.startswith("connect(") and "dbus" in c),
    ("fontconfig reads its configuration", lambda c: "/etc/fonts/fonts.conf" in c),
    ("first font file opened", lambda c: c.startswith("openat(") and (".ttf" in c or ".otf" in c)),
]


def trace_marks(path):
    """{mark: wall-clock time} of the first call matching each of TRACE_MARKS, and the program's execve."""
    marks = {}
    with open(path, errors="replace") as f:
        for line in f:
            parts = line.split(None, 2)
            if len(parts) < 3 or "ENOENT" in parts[2]:
                continue
            t, call = float(parts[1]), parts[2]
            if "execve" not in marks and call.startswith("execve("):
                marks["execve"] = t
                continue
            if "execve" not in marks:
                continue
            for name, match in TRACE_MARKS:
                if name not in marks and match(call):
                    marks[name] = t
    return marks


def trace(args, display, env, workdir, programs):
    """Each program started under strace (only execve, openat and connect stop it), the first window's map and
    frame from the display beside the trace's marks; medians of args.runs starts, in ms from its execve."""
    strace = shutil.which("strace")
    if strace is None:
        print("(strace is not installed: Debian package strace; no trace)")
        return
    log = os.path.join(workdir, "programs.log")
    out = os.path.join(workdir, "trace.txt")
    found = {p.name: {} for p in programs}
    for i in range(args.runs + 1):
        for p in programs:
            argv = [strace, "-f", "-ttt", "--seccomp-bpf", "-e", "trace=execve,openat,connect", "-o", out, *p.argv]
            run = Run(display, argv, env, log)
            try:
                first = run.wait_client("its first window")
                painted = run.wait_painted(first, "first window") + run.clock_offset
                mapped = first.mapped + run.clock_offset
            finally:
                run.stop()
            marks = trace_marks(out)
            marks["first window mapped"] = mapped
            marks["first frame painted"] = painted
            if i == 0 or "execve" not in marks:
                continue  # the first start warms the caches
            for name, t in marks.items():
                found[p.name].setdefault(name, []).append((t - marks["execve"]) * 1e3)
    names = [name for name, _ in TRACE_MARKS] + ["first window mapped", "first frame painted"]
    print(f"\nUnder strace (execve, openat and connect traced): ms from execve, medians of {args.runs} starts.\n")
    print(f"{'':<50}" + "".join(f"{p.name:>14}" for p in programs))
    for name in names:
        cells = "".join(f"{median(found[p.name][name]):14.1f}" if found[p.name].get(name) else f"{'-':>14}"
                        for p in programs)
        print(f"{name:<50}{cells}")


def breakdown(args, display, env, workdir):
    """The trainer's first window under each toggle, alternating with the unchanged program; then the same
    start-ups under strace, beside the text floor's."""
    program = Program("sorami", [os.path.join(os.path.abspath(args.build), "ui", "sorami")])
    log = os.path.join(workdir, "programs.log")
    measure(display, program, env, log, overlays=False)
    print(f"Where the trainer's start-up goes on the real display: {args.runs} runs of each toggle, each beside a "
          "run of the unchanged program;\nmedians, and each toggle's difference to the unchanged program.\n")
    print(f"{'':<72}{'mapped':>10}{'painted':>10}{'memory':>10}")
    print_comparison("unchanged", *compare(args, display, program, env, log, BREAKDOWN_VARIANTS))
    floor = os.path.join(os.path.abspath(args.build), "bench", "bench_display_floor")
    trace(args, display, env, workdir, [program, Program("text floor", [floor, "--text"])])

    # Last, as it stays up: the accessibility bus, started the way a desktop starts it, by asking the session
    # bus for it. Qt's bridge connects to it only when it is there.
    subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                    "org.a11y.Bus.GetAddress"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=20)
    print()
    print_comparison("unchanged, the accessibility bus running",
                     *compare(args, display, program, env, log, ACCESSIBILITY_VARIANTS))
    return True


def inside_session(args):
    workdir = os.environ["SORAMI_BENCH_WORKDIR"]
    env = dict(os.environ)
    for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SORAMI_BENCH_WORKDIR"):
        env.pop(name, None)
    if not env.get("LANG") and not env.get("LC_ALL"):
        env["LANG"] = "C.UTF-8"
    # A home of the run's own, kept across its runs as a learner's is: kanatest keeps its statistics there, and
    # nothing is left in the user's.
    home = os.path.join(os.environ["XDG_RUNTIME_DIR"], "home")
    for name, path in (("HOME", home), ("XDG_CONFIG_HOME", os.path.join(home, ".config")),
                       ("XDG_CACHE_HOME", os.path.join(home, ".cache")),
                       ("XDG_DATA_HOME", os.path.join(home, ".local", "share"))):
        os.makedirs(path, exist_ok=True)
        env[name] = path
    server = wm = display = None
    try:
        server, name = start_display(workdir)
        env["DISPLAY"] = name
        display = Display(name)
        wm = start_window_manager(env, workdir)
        wait_managed(display, env, workdir, wm,
                     [os.path.join(os.path.abspath(args.build), "bench", "bench_display_floor")])
        xdotool(env, "mousemove", str(SCREEN[0] - 1), str(SCREEN[1] - 1))
        met = (breakdown if args.breakdown else benchmark)(args, display, env, workdir)
        return 0 if met else 1
    finally:
        if display is not None:
            display.close()
        for proc in (wm, server):
            if proc is not None and proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()


# ---- the session around it -------------------------------------------------------------------------------------

def strays(marker):
    """Processes still running that carry this run's private runtime dir."""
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


def stop_strays(marker):
    for sig in (signal.SIGTERM, signal.SIGKILL):
        pids = strays(marker)
        if not pids:
            return
        for pid in pids:
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + 3
        while strays(marker) and time.monotonic() < deadline:
            time.sleep(0.05)


def outside_session(argv):
    """Runs the benchmark inside dbus-run-session, with a private runtime dir that marks everything started for
    it, and stops whatever still carries the mark afterwards, however the benchmark ended."""
    runtime = tempfile.mkdtemp(prefix="sorami-display-")
    os.chmod(runtime, 0o700)
    workdir = os.path.join(runtime, "logs")
    os.makedirs(workdir)
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime, SORAMI_BENCH_WORKDIR=workdir)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    marker = f"XDG_RUNTIME_DIR={runtime}".encode()
    child = subprocess.Popen(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__), INNER_FLAG,
                              *argv], env=env, start_new_session=True)

    def forward(signum, _frame):
        try:
            os.killpg(child.pid, signum)
        except ProcessLookupError:
            pass
    old = {s: signal.signal(s, forward) for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)}
    try:
        code = child.wait()
    finally:
        for s, handler in old.items():
            signal.signal(s, handler)
        if child.poll() is None:
            os.killpg(child.pid, signal.SIGTERM)
            child.wait()
        stop_strays(marker)
        if code not in (0, 1) and os.path.isdir(workdir):
            for name in sorted(os.listdir(workdir)):
                path = os.path.join(workdir, name)
                with open(path, errors="replace") as f:
                    tail = f.read()[-2000:]
                if tail.strip():
                    print(f"--- {name} (end) ---\n{tail}", file=sys.stderr)
        shutil.rmtree(runtime, ignore_errors=True)
    return code


def parse(argv):
    parser = argparse.ArgumentParser(description="Start-up and memory on a real X display.")
    parser.add_argument("--build", required=True, help="the Release build with ui/sorami and bench/")
    parser.add_argument("--runs", type=int, default=15, help="measured runs of each program (default 15)")
    parser.add_argument("--no-overlays", dest="overlays", action="store_false",
                        help="skip the trainer's setup, help and about windows (no five-second hand-over)")
    parser.add_argument("--breakdown", action="store_true", help="the trainer under environment toggles")
    args = parser.parse_args(argv)
    if args.runs < 1:
        parser.error("--runs must be at least 1")
    return args


def main():
    argv = sys.argv[1:]
    inner = bool(argv) and argv[0] == INNER_FLAG
    if inner:
        argv = argv[1:]
    args = parse(argv)
    if not inner:
        return outside_session(argv)
    try:
        return inside_session(args)
    except BenchError as e:
        print(f"real_display: {e}", file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main())

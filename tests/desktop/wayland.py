"""Wayland desktops for driving the built program with real input, beside desktop.py's X ones.

    with NativeWeston(workdir="/tmp/run") as d:           # the program on Wayland itself
        app = d.start_program("build/ui/sorami")
        views = d.toplevels(pid=app.pid)                  # topmost first
        d.click_at(views[0].x + 40, views[0].y + 300)

    with MutterHeadless(workdir="/tmp/run") as d:         # GNOME's compositor; the program on its XWayland
        ...                                               # then as with desktop.Desktop

NativeWeston: weston 10 on its X11 backend inside a private Xvfb (the "host" display, nothing shown anywhere), so
that its seat has a real pointer and keyboard; input is sent to the host display with xdotool and reaches the
program through the compositor. There is no X server for the program: windows are found in weston's own scene
graph (its debug protocol, `weston-debug scene-graph`: every view with its role, title, client pid, place and size,
in stacking order), and what the learner sees is the host display's picture of the compositor's output. The
desktop shell runs without its panel, whose launchers a stray click would start.

MutterHeadless: mutter (GNOME's compositor) as a headless Wayland display server with one virtual monitor, its
XWayland and a D-Bus session of its own. Mutter picks XWayland's display number itself, the first whose lock file
and socket are free; the caller runs in a private mount and network namespace (enter_private_namespace) with a
private /tmp/.X11-unix, so that the number it picks and the sockets behind it, abstract ones included, are its
own and no other test's. Input goes through mutter's own seat, as a learner's would: a remote desktop session
(org.gnome.Mutter.RemoteDesktop on the desktop's session bus, a virtual pointer and keyboard) carries out the
xdotool commands desktop.Desktop sends (xdotool's own XTEST events would go into XWayland alone, past the
compositor). The session lasts as long as the bus connection that made it, so the check holds one of its own
(desktop.BusConnection).

The tools are Debian's weston, mutter, xwayland, xvfb, xdotool, imagemagick, dbus, python3-dbus, python3-xlib and
util-linux's unshare.
"""

import glob
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import (PACKAGES, BusConnection, BusError, Desktop, DesktopError, EventLog, XConnection,  # noqa: E402
                     installed, poll)

_QT_WAYLAND = "Qt's Wayland platform"
_TOOLS = {
    "weston-native": ("Xvfb", "weston", "weston-debug", "xdotool", "import", "compare", "identify", _QT_WAYLAND),
    "mutter-wayland": ("mutter", "Xwayland", "dbus-daemon", "unshare", "mount", "xdotool", "xprop", "xwininfo",
                       "import", "xlogo", "wmctrl", "python3-xlib", "python3-dbus"),
}
# The Debian packages of the tools desktop.py does not name (for its not_installed()).
for _tool, _package in (("weston-debug", "weston"), ("compare", "imagemagick"), ("unshare", "util-linux"),
                        ("mount", "mount"), (_QT_WAYLAND, "qt6-wayland")):
    PACKAGES.setdefault(_tool, _package)


def missing_tools(kind):
    """The tools this kind of desktop needs that are not installed."""
    def there(tool):
        if tool == _QT_WAYLAND:
            return bool(glob.glob("/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so"))
        return installed(tool)
    return [t for t in _TOOLS[kind] if not there(t)]


# ---- native Wayland under weston ----------------------------------------------------------------------------------

class View:
    """One view of weston's scene graph: a surface as the compositor shows it."""

    def __init__(self, layer, index, role, pid, title, x, y, x2, y2):
        self.layer, self.index = layer, index
        self.role, self.pid, self.title = role, pid, title
        self.x, self.y, self.width, self.height = x, y, x2 - x, y2 - y

    @property
    def rect(self):
        return (self.x, self.y, self.width, self.height)

    def contains(self, x, y):
        return self.x <= x < self.x + self.width and self.y <= y < self.y + self.height

    def __repr__(self):
        return f"<{self.role} {self.title!r} pid {self.pid} {self.width}x{self.height}+{self.x}+{self.y}>"


_VIEW = re.compile(r"^\tView \d+ \(role ([^,]*), PID (\d+), surface ID \d+, (.*), 0x[0-9a-f]+\):\n"
                   r"\t\tposition: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)", re.M)
_TOPLEVEL = re.compile(r"^top-level window '(.*)'(?: of .*)?$")


def parse_scene_graph(text):
    """The views of a `weston-debug scene-graph` dump, topmost first (layers top to bottom, each top to bottom)."""
    views = []
    for layer_no, layer in enumerate(re.split(r"^Layer \d+ ", text, flags=re.M)[1:]):
        for i, m in enumerate(_VIEW.finditer(layer)):
            role, pid, label, x, y, x2, y2 = m.groups()
            t = _TOPLEVEL.match(label)
            views.append(View(layer_no, i, role, int(pid), t.group(1) if t else None,
                              int(x), int(y), int(x2), int(y2)))
    return views


class NativeWeston(Desktop):
    """weston on its X11 backend in a private Xvfb, its debug protocol on; the program runs on Wayland itself."""

    def __init__(self, size=(1280, 1024), workdir=None, env=None):
        super().__init__(wm="none", size=size, workdir=workdir, env=env)
        self.wm = "weston-native"

    def _start(self):
        self._runtime_dir = tempfile.mkdtemp(prefix="desktop-rt-")
        os.chmod(self._runtime_dir, 0o700)
        self._host, self.display = self._start_xvfb("xvfb-host.log")
        self.input_display = self.display
        env = self._base_env()
        env["DISPLAY"] = self.display
        self._wayland_socket = f"wl-native-{os.getpid()}"
        w, h = self.size
        log = os.path.join(self.workdir, "weston.log")
        # No panel: its launchers would start a terminal on a click that lands there, and it covers the top of
        # the output.
        config = os.path.join(self.workdir, "weston.ini")
        with open(config, "w") as f:
            f.write("[shell]\npanel-position=none\n")
        # --debug: the scene graph, through which windows are found; no XWayland, so nothing of the program
        # can fall back to X.
        self._server = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--use-pixman", f"--width={w}", f"--height={h}", "--debug",
             f"--config={config}", f"--socket={self._wayland_socket}", "--idle-time=0", f"--log={log}"],
            env=env, stdout=self._log("weston.out"), stderr=subprocess.STDOUT, start_new_session=True)
        self.env = self._base_env()
        self.env["DISPLAY"] = self.display  # for the tools on the host display only
        self.program_env = self._base_env()
        self.program_env.pop("DISPLAY", None)
        self.program_env.update(WAYLAND_DISPLAY=self._wayland_socket, QT_QPA_PLATFORM="wayland")

        def ready():
            if self._server.poll() is not None:
                raise DesktopError(f"weston exited with status {self._server.returncode} (see {log})")
            # The desktop shell's background is shown once the shell client is up.
            return True if any(v.role == "(null)" for v in self.views(check=False)) \
                and os.path.exists(os.path.join(self._runtime_dir, self._wayland_socket)) else None
        poll("weston and its desktop shell", 20, ready, interval=0.1)
        self._pointer_followed()

    def _pointer_followed(self):
        """Waits until weston's pointer stands where the host display's does. weston's X11 backend moves its pointer
        by the host pointer's motion, from where it starts it, stopped at the output's edges, and takes no notice of
        the first motion after its window is mapped under the pointer; until the two agree, every click lands off
        its mark. Once both have been stopped in the same corner they agree, and from opposite corners the cursor
        must have moved the whole output's width and height."""
        w, h = self.size

        def cursor():
            return next(((v.x, v.y) for v in self.views() if v.role == "wl_pointer-cursor"), None)

        def at_corner(x, y, previous):
            self._input(["mousemove", str(x), str(y)])
            deadline = time.monotonic() + 1.0
            while time.monotonic() < deadline:
                now = cursor()
                if now is not None and now != previous:
                    return now
                time.sleep(0.05)
            return cursor()

        def agree():
            far = at_corner(w - 1, h - 1, cursor())
            near = at_corner(0, 0, far)
            return True if far and near and (far[0] - near[0], far[1] - near[1]) == (w - 1, h - 1) else None
        poll("weston's pointer to stand where the host display's does", 20, agree, interval=0.1)

    def start_program(self, path, extra_env=None, args=()):
        env = dict(self.program_env)
        env.update(extra_env or {})
        log = open(os.path.join(self.workdir, "program.log"), "ab")
        self._logs.append(log)
        proc = subprocess.Popen([os.path.abspath(path), *args], env=env, stdout=log, stderr=subprocess.STDOUT)
        self._children.append(proc)
        return proc

    # ---- the scene graph ----

    def views(self, check=True):
        env = dict(self.program_env)
        try:
            result = subprocess.run(["weston-debug", "scene-graph"], env=env, capture_output=True, text=True,
                                    timeout=10)
        except subprocess.TimeoutExpired as e:
            raise DesktopError("weston-debug scene-graph did not return within 10 s") from e
        if result.returncode != 0:
            if check:
                raise DesktopError(f"weston-debug scene-graph failed: {result.stderr.strip()}")
            return []
        return parse_scene_graph(result.stdout)

    def toplevels(self, pid=None):
        """The xdg toplevels shown, topmost first (of one client when pid is given)."""
        return [v for v in self.views() if v.role == "xdg_toplevel" and (pid is None or v.pid == pid)]

    # ---- input on the compositor's output ----

    def click_at(self, x, y, button=1):
        self._input(["mousemove", str(x), str(y), "mousedown", str(button), "mouseup", str(button)])

    def super_drag(self, x, y, dx, dy, steps=8, pause=0.03):
        """Moves the window under (x, y) by (dx, dy) with the desktop shell's Super+drag."""
        self._input(["mousemove", str(x), str(y), "keydown", "super", "mousedown", "1"])
        try:
            for i in range(1, steps + 1):
                time.sleep(pause)
                self._input(["mousemove", str(x + dx * i // steps), str(y + dy * i // steps)])
            time.sleep(0.1)
        finally:
            self._input(["mouseup", "1", "keyup", "super"])

    def crop(self, path, rect):
        """A PNG of a rectangle of the compositor's output, clipped to it."""
        x, y, w, h = rect
        sw, sh = self.size
        x0, y0 = max(0, x), max(0, y)
        w, h = min(x + w, sw) - x0, min(y + h, sh) - y0
        self._run(["import", "-window", "root", "-crop", f"{w}x{h}+{x0}+{y0}", "+repage", path], timeout=30)
        return path

    def differing_fraction(self, a, b):
        """The share of pixels that differ between two same-sized PNGs (ImageMagick's AE metric)."""
        result = self._run(["compare", "-metric", "AE", "-fuzz", "8%", a, b, "null:"], check=False)
        if result.returncode not in (0, 1):
            raise DesktopError(f"compare {a} {b} failed: {result.stderr.strip()}")
        out = self._run(["identify", "-format", "%w %h", a]).stdout.split()
        pixels = int(out[0]) * int(out[1])
        return float(result.stderr.split()[0]) / max(1, pixels)


# ---- GNOME's compositor, headless --------------------------------------------------------------------------------

_NAMESPACE_MARK = "SORAMI_DESKTOP_PRIVATE_NS"


def enter_private_namespace():
    """Runs this script again in a mount and network namespace of its own with a private /tmp/.X11-unix (so the X
    displays it starts are its own, also by their abstract sockets); returns when already there. Root enters it
    directly, anyone else through a user namespace. Raises DesktopError when the system does not allow it."""
    if os.environ.get(_NAMESPACE_MARK) == "1":
        return
    if not os.path.isdir("/tmp/.X11-unix"):
        os.makedirs("/tmp/.X11-unix", exist_ok=True)
        os.chmod("/tmp/.X11-unix", 0o1777)
    unshare = ["unshare", "--mount", "--net"] + ([] if os.geteuid() == 0 else ["--map-root-user"])
    probe = subprocess.run(unshare + ["true"], capture_output=True, text=True)
    if probe.returncode != 0:
        raise DesktopError(f"a private mount and network namespace is not allowed here ({' '.join(unshare)}: "
                           f"{probe.stderr.strip()})")
    env = dict(os.environ, **{_NAMESPACE_MARK: "1"})
    script = 'mount -t tmpfs -o mode=1777 sorami-x11 /tmp/.X11-unix && exec "$@"'
    result = subprocess.run(unshare + ["sh", "-c", script, "sh", sys.executable, *sys.argv], env=env)
    sys.exit(result.returncode)


_RD = "org.gnome.Mutter.RemoteDesktop"
_COMMANDS = ("mousemove", "mousedown", "mouseup", "click", "keydown", "keyup", "key", "type")
_BUTTONS = {1: 0x110, 2: 0x112, 3: 0x111}  # evdev's BTN_LEFT, BTN_MIDDLE, BTN_RIGHT
_KEYSYMS = {
    "Return": 0xff0d, "BackSpace": 0xff08, "Escape": 0xff1b, "Tab": 0xff09, "Home": 0xff50, "End": 0xff57,
    "Left": 0xff51, "Up": 0xff52, "Right": 0xff53, "Down": 0xff54, "F4": 0xffc1, "space": 0x20,
    "ctrl": 0xffe3, "shift": 0xffe1, "alt": 0xffe9, "super": 0xffeb,
}


def keysym(name):
    """The X keysym of an xdotool key name or of one printable ASCII character (keysym = code there)."""
    if len(name) == 1 and 0x20 <= ord(name) < 0x7f:
        return ord(name)
    if name not in _KEYSYMS:
        raise DesktopError(f"no keysym known for the key {name!r}")
    return _KEYSYMS[name]


class MutterHeadless(Desktop):
    """mutter --wayland --headless with one virtual monitor and XWayland, on a session bus and in a home of its own
    (as GNOME's Wayland session runs it); the program is started on XWayland and on that bus."""

    def __init__(self, size=(1280, 1024), workdir=None, env=None):
        super().__init__(wm="none", size=size, workdir=workdir, env=env)
        self.wm = "mutter-wayland"

    def _start(self):
        if os.environ.get(_NAMESPACE_MARK) != "1":
            raise DesktopError("MutterHeadless runs in the private namespace of enter_private_namespace() only")
        self._runtime_dir = tempfile.mkdtemp(prefix="desktop-rt-")
        os.chmod(self._runtime_dir, 0o700)
        self._private_home()
        self.env = self._base_env()
        for name in ("DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS"):
            self.env.pop(name, None)
        self._start_bus()
        log = os.path.join(self.workdir, "mutter.log")
        w, h = self.size
        self._wayland_socket = f"wl-mutter-{os.getpid()}"
        self._server = subprocess.Popen(
            ["mutter", "--wayland", "--headless", f"--virtual-monitor={w}x{h}",
             f"--wayland-display={self._wayland_socket}"],
            env=self.env, stdout=self._log("mutter.log"), stderr=subprocess.STDOUT, start_new_session=True)

        def display_and_cookie():
            if self._server.poll() is not None:
                raise DesktopError(f"mutter exited with status {self._server.returncode} (see {log})")
            with open(log, errors="replace") as f:
                m = re.search(r"Using public X11 display (:\d+)", f.read())
            # XWayland lets in only clients with the cookie mutter wrote for it.
            auth = glob.glob(os.path.join(self._runtime_dir, ".mutter-Xwaylandauth.*"))
            return (m.group(1), auth[0]) if m and auth else None
        self.display, auth = poll("mutter's XWayland display", 60, display_and_cookie, interval=0.1)
        self.input_display = self.display
        self._extra_env["XAUTHORITY"] = auth
        # The checks' own X connections (python3-xlib, in this process) need the cookie too.
        os.environ["XAUTHORITY"] = auth
        self.env.update(DISPLAY=self.display, XAUTHORITY=auth, QT_QPA_PLATFORM="xcb")
        poll(f"X server {self.display}", 30,
             lambda: True if self._run(["xprop", "-root", "-len", "0", "_NET_SUPPORTED"], check=False)
             .returncode == 0 else None, interval=0.1)
        self._wait_wm_check(60)
        self.events = EventLog(self.display)
        self.x = XConnection(self.display)
        # A remote desktop session on mutter's own seat: a pointer and a keyboard it treats as a learner's.
        self._bus_connection = BusConnection(self.env["DBUS_SESSION_BUS_ADDRESS"])

        def session():
            try:
                return self._bus_connection.call(_RD, "/org/gnome/Mutter/RemoteDesktop", _RD, "CreateSession")
            except BusError:  # the name is taken a moment after XWayland is up
                return None
        self._session = poll("mutter's remote desktop interface", 20, session, interval=0.2)
        self._rd_call("Start")

    def _rd_call(self, member, signature="", *args):
        self._bus_connection.call(_RD, self._session, _RD + ".Session", member, signature, *args)

    def _shutdown(self):
        if getattr(self, "_bus_connection", None) is not None:
            self._bus_connection.close()
            self._bus_connection = None
        super()._shutdown()

    def _wait_pointer_seen(self, x, y, timeout=1.0):
        """Waits until XWayland has the pointer at (x, y): mutter tells it of the motion a moment later, and what X
        reports under the pointer meanwhile is the old place. XWayland sees the pointer only over its own windows,
        so over none of them this ends after the timeout, without an error."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            out = self._run(["xdotool", "getmouselocation", "--shell"], check=False).stdout
            if re.search(rf"^X={x}$", out, re.M) and re.search(rf"^Y={y}$", out, re.M):
                return
            time.sleep(0.02)

    def _key(self, name, down):
        self._rd_call("NotifyKeyboardKeysym", "ub", keysym(name), down)

    def _input(self, args, timeout=10):
        """xdotool's input commands (as desktop.Desktop sends them), carried out on mutter's seat instead."""
        args = list(args)
        while args:
            command = args.pop(0)
            options = {}
            while args and args[0].startswith("--"):
                option = args.pop(0)
                options[option] = args.pop(0) if option == "--delay" else True
            if command == "mousemove":
                x, y = float(args.pop(0)), float(args.pop(0))
                # Relative motion only (absolute needs a screen cast): into the top left corner, where the
                # monitor's edge stops it, then to the point.
                self._rd_call("NotifyPointerMotionRelative", "dd", -100000.0, -100000.0)
                self._rd_call("NotifyPointerMotionRelative", "dd", x, y)
                self._wait_pointer_seen(int(x), int(y))
            elif command in ("mousedown", "mouseup", "click"):
                button = _BUTTONS[int(args.pop(0))]
                if command != "mouseup":
                    self._rd_call("NotifyPointerButton", "ib", button, True)
                if command != "mousedown":
                    self._rd_call("NotifyPointerButton", "ib", button, False)
            elif command in ("keydown", "keyup"):
                for part in args.pop(0).split("+"):
                    self._key(part, command == "keydown")
            elif command == "key":
                while args and args[0] not in _COMMANDS:
                    parts = args.pop(0).split("+")
                    for part in parts:
                        self._key(part, True)
                    for part in reversed(parts):
                        self._key(part, False)
            elif command == "type":
                delay = int(options.get("--delay", 12)) / 1000
                for char in args.pop(0):
                    self._key(char, True)
                    self._key(char, False)
                    time.sleep(delay)
            else:
                raise DesktopError(f"no way to send xdotool's {command!r} through mutter's remote desktop")

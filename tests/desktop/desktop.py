"""A private real X desktop for driving the built program with real input.

    with Desktop(wm="openbox", workdir="/tmp/run") as d:
        app = d.start_program("build/ui/sorami")
        setup = d.wait_window(r"^:::Sorami \\[Hiragana and Katakana\\]:::$")
        print(d.outer_geometry(setup))

The display is a private Xvfb (found with -displayfd, so parallel runs never share one) with the chosen window
manager ("openbox", "metacity", or "none"), or weston with XWayland ("weston"). Everything started here is stopped
on exit; when the block ends with an exception a screenshot of the whole screen is kept in the work dir.

weston: weston 10's headless backend has no input devices, and Debian 12's Xwayland (22.1) crashes on the first
XTEST pointer motion when the compositor's seat has no pointer. So weston runs on its X11 backend inside a private
Xvfb (the "host" display, nothing shown anywhere): its seat then has a real pointer and keyboard, and all input is
sent to the host display, so it reaches the program the real way, through the compositor (which moves the focus
on a click, as on a desktop). Windows are found and measured on XWayland's display (d.display); only what X can
see there is measured, and weston draws its own frames (no _NET_FRAME_EXTENTS: the frame window is measured).

Standard library only; the tools are Debian's xvfb, xdotool, x11-utils, x11-xserver-utils, x11-apps, imagemagick,
wmctrl, openbox, metacity, weston and xwayland.
"""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

WINDOW_MANAGERS = ("openbox", "metacity", "none", "weston")

# The tools each kind of desktop needs; a missing one makes a test skip rather than fail.
_TOOLS_ALWAYS = ("xdotool", "xprop", "xwininfo", "import", "xlogo", "wmctrl")
_TOOLS_BY_WM = {
    "openbox": ("Xvfb", "openbox"),
    "metacity": ("Xvfb", "metacity"),
    "none": ("Xvfb",),
    "weston": ("weston", "Xwayland"),
}


class DesktopError(RuntimeError):
    """Something on the desktop did not come about in time (a window, a server, a tool)."""


def missing_tools(wm):
    """The command-line tools this kind of desktop needs that are not installed."""
    if wm not in WINDOW_MANAGERS:
        raise ValueError(f"unknown window manager {wm!r}; one of {WINDOW_MANAGERS}")
    return [t for t in _TOOLS_ALWAYS + _TOOLS_BY_WM[wm] if shutil.which(t) is None]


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


class Desktop:
    def __init__(self, wm="openbox", size=(1280, 1024), dpi=None, env=None, workdir=None):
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
        # A private runtime dir: weston's sockets and Qt's complaints stay out of the caller's.
        self._runtime_dir = tempfile.mkdtemp(prefix="desktop-rt-")
        os.chmod(self._runtime_dir, 0o700)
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
        if self.wm in ("openbox", "metacity"):
            self._start_wm()
        elif self.wm == "weston":
            # weston's X window manager announces itself like any other once XWayland is up.
            self._wait_wm_check(20)

    def _start_xvfb(self, log):
        read_fd, write_fd = os.pipe()
        w, h = self.size
        server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{w}x{h}x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_fd,), stdout=self._log(log), stderr=subprocess.STDOUT,
            start_new_session=True)
        os.close(write_fd)
        number = b""
        deadline = time.monotonic() + 20
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n") and time.monotonic() < deadline:
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip().isdigit():
            server.kill()
            raise DesktopError(f"Xvfb did not report a display number (see {log})")
        return server, ":" + number.strip().decode()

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

    def _start_wm(self):
        if self.wm == "openbox":
            cmd = ["openbox", "--sm-disable"]
        else:
            cmd = ["metacity", "--sm-disable", "--no-composite"]
        self._wm = subprocess.Popen(cmd, env=self.env, stdout=self._log(f"{self.wm}.log"), stderr=subprocess.STDOUT,
                                    start_new_session=True)
        self._wait_wm_check(15)

    def _wait_wm_check(self, timeout):
        """Waits until a window manager has announced itself on the root window (_NET_SUPPORTING_WM_CHECK)."""
        def announced():
            if self._wm is not None and self._wm.poll() is not None:
                raise DesktopError(f"{self.wm} exited with status {self._wm.returncode}")
            out = self._run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False).stdout
            return True if "window id #" in out else None
        poll(f"the window manager ({self.wm}) to start", timeout, announced, interval=0.1)
        time.sleep(0.3)  # its first round of root-window setup

    def _shutdown(self):
        for proc in reversed(self._children):
            _stop(proc)
        self._children.clear()
        _stop(self._wm)
        self._wm = None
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
        for f in self._logs:
            f.close()
        self._logs.clear()
        if self._runtime_dir:
            shutil.rmtree(self._runtime_dir, ignore_errors=True)
            self._runtime_dir = None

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
        current = win
        for _ in range(16):
            out = self._run(["xwininfo", "-children", "-id", str(current)]).stdout
            root = re.search(r"Root window id:\s*(0x[0-9a-f]+)", out)
            parent = re.search(r"Parent window id:\s*(0x[0-9a-f]+)", out)
            if not root or not parent or parent.group(1) == root.group(1):
                return current
            current = int(parent.group(1), 16)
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
        """An instant press and release at client-relative (x, y): no pause between the two."""
        cx, cy, _, _ = self.client_geometry(win)
        self._input(["mousemove", str(cx + x), str(cy + y), "mousedown", str(button),
                     "mouseup", str(button)])

    def drag(self, win, x, y, dx, dy, steps=10, pause=0.03):
        """Presses at client-relative (x, y) (a title bar: negative y), moves by (dx, dy) in steps, releases."""
        cx, cy, _, _ = self.client_geometry(win)
        sx, sy = cx + x, cy + y
        self._input(["mousemove", str(sx), str(sy)])
        self._input(["mousedown", "1"])
        try:
            for i in range(1, steps + 1):
                time.sleep(pause)
                self._input(["mousemove", str(sx + dx * i // steps), str(sy + dy * i // steps)])
            time.sleep(0.1)
        finally:
            self._input(["mouseup", "1"])

    def key(self, *keys, win=None):
        """Presses xdotool key names (e.g. "Return", "ctrl+a") in order; with win, activates that window first.

        Keys go through XTEST to whatever has the focus: synthetic events sent to a window are ignored by Qt."""
        if win is not None:
            self.activate(win)
        self._input(["key", "--clearmodifiers", *keys])

    def type(self, text, delay_ms=30):
        self._input(["type", "--clearmodifiers", "--delay", str(delay_ms), text], timeout=30)

    def activate(self, win, force=True):
        """Asks the window manager to activate (raise and focus) the window. When it has not done so within a
        second (no window manager, or one that refuses), and force is true, sets the X input focus directly.
        Returns whether the window is the active one afterwards."""
        if self.wm_supports("_NET_ACTIVE_WINDOW"):
            self._run(["xdotool", "windowactivate", str(win)], check=False)
            deadline = time.monotonic() + 1.0
            while time.monotonic() < deadline:
                if self.active_window() == win:
                    return True
                time.sleep(0.05)
        if not force:
            return False
        self._run(["xdotool", "windowraise", str(win)], check=False)
        try:
            self._run(["xdotool", "windowfocus", "--sync", str(win)], check=False, timeout=5)
        except DesktopError:
            pass
        return self.active_window() == win

    def active_window(self):
        """The window manager's active window (_NET_ACTIVE_WINDOW), or the X input focus without one; 0 if none."""
        if self.wm_supports("_NET_ACTIVE_WINDOW"):
            out = self._run(["xprop", "-root", "_NET_ACTIVE_WINDOW"], check=False).stdout
            m = re.search(r"window id # (0x[0-9a-f]+)", out)
            return int(m.group(1), 16) if m else 0
        result = self._run(["xdotool", "getwindowfocus", "-f"], check=False)
        return int(result.stdout) if result.returncode == 0 and result.stdout.strip().isdigit() else 0

    def stacking(self):
        """The managed windows from bottom to top, as the window manager stacks them."""
        out = self._run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], check=False).stdout
        return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", out)]

    def close_request(self, win):
        """The window manager's close command for the window (_NET_CLOSE_WINDOW through wmctrl)."""
        self._run(["wmctrl", "-i", "-c", hex(win)])

    def wm_supports(self, atom):
        out = self._run(["xprop", "-root", "_NET_SUPPORTED"], check=False).stdout
        return re.search(rf"\b{re.escape(atom)}\b", out) is not None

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

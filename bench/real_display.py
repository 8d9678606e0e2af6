#!/usr/bin/env python3
"""Start-up and memory on a real X display, as a learner meets them.

    python3 bench/real_display.py --build build-bench [--runs 15] [--no-overlays]
    python3 bench/real_display.py --build build-bench --breakdown [--runs 15]

Starts a private Xvfb (its display number found with -displayfd, so no other run's display is touched) with
openbox and a session bus of their own, as on a desktop, through the desktop checks' harness
(tests/desktop/desktop.py), and times four programs there, in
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
again before the about window, as the program allows one at a time). Every click waits for the window it goes to
to settle (the window manager done placing its frame), is aimed at the window's place read then, and is pressed
once the pointer is over that point; a click that brought about nothing (no menu, no window, none closed) is said
on stderr and made again, three times at most.

Prints the medians with the range (min-max) and the ratios to the text floor side by side, and exits with 0 when
the targets are met, 1 when one is missed, 2 when the measuring itself failed. Targets: the trainer's first frame
painted within 1.1x the text floor's and 0.9x kanatest's, its peak memory after the first window within 1.2x the
text floor's.

--breakdown times the trainer alone under environment toggles (no input-method plugin, no session bus, the
accessibility bridge forced on, the plain Qt way of SORAMI_PLAIN_QT), each alternating with the unchanged program,
and prints the medians and the difference each makes; it has no targets.

Nothing started here outlives it: the display server, the window manager, the bus and any service the bus started
all carry a private XDG_RUNTIME_DIR, and whatever still carries it at the end is stopped.

Debian's xvfb, openbox, dbus-daemon, xdotool, x11-utils, x11-apps, kanatest and python3-xlib (bench/run.sh installs
what is missing).
"""

import argparse
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "desktop"))
import desktop  # noqa: E402
from Xlib import X  # noqa: E402  (Debian's python3-xlib)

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
# A click that has not brought about what it is for in this long is taken for missed and made again, this many
# times in all.
CLICK_TIMEOUT = 5.0
CLICK_ATTEMPTS = 3
# The program counts as idle when none of its threads has run across this many samples this far apart.
IDLE_SAMPLES = 5
IDLE_INTERVAL = 0.002

# The trainer's figure against a program's, at most: (label, figure key, program, ratio).
TARGETS = [
    ("first frame painted", "painted", "text floor", 1.1),
    ("first frame painted", "painted", "kanatest", 0.9),
    ("peak memory, first window", "hwm", "text floor", 1.2),
]


# A step that could not be carried out: the desktop checks' one failure.
BenchError = desktop.Failed


# ---- the display, through the desktop checks' harness (tests/desktop/desktop.py) -------------------------------

class Display(desktop.XConnection):
    """One connection to the display that watches everything the benchmark needs: windows created, reparented,
    mapped, unmapped and moved among the root's children (and the clients inside the window manager's frames), and
    the drawing into client windows (DAMAGE), each event stamped with time.monotonic() as it is read."""

    def __init__(self, name):
        super().__init__(name)
        from Xlib.ext import damage
        self._damage = damage
        if not self.dpy.has_extension(damage.extname):
            raise BenchError("the X server has no DAMAGE extension")
        self.dpy.damage_query_version()
        self.damage_notify = self.dpy.query_extension(damage.extname).first_event + damage.DamageNotifyCode
        self.select(self.root, X.SubstructureNotifyMask)
        self.sync()
        self.handler = None
        # When each top-level window (a frame) was last moved, for the wait until a window stands where it is shown.
        self.settling = desktop.Settling()

    def pid_of(self, win):
        return self.window_property(win, "_NET_WM_PID")

    def size_of(self, win):
        return self.size(win)

    def screen_position(self, win, x, y):
        at = super().screen_position(win, x, y)
        if at is None:
            raise BenchError(f"window {win:#x} is gone")
        return at

    def picture(self, win):
        """The window's pixels as the server holds them, or None when they cannot be read."""
        size = self.size(win)
        if size is None:
            return None
        return self.pixels(win, 0, 0, *size)

    def watch_client(self, win):
        """Its own map and unmap events, and a DAMAGE object that reports the first drawing into it."""
        self.select(win, X.StructureNotifyMask)
        damage = self.window(win).damage_create(self._damage.DamageReportNonEmpty)
        self.flush()
        return damage

    def repaired(self, damage):
        # Clears what was reported, so that the next drawing is reported again.
        self.dpy.damage_subtract(damage, X.NONE, X.NONE)

    def pump(self, until, timeout, what):
        """Hands every event to self.handler(event, t) until until() is true; BenchError naming `what` after
        timeout seconds."""
        deadline = time.monotonic() + timeout
        dpy, fd = self.dpy, self.fileno()
        while not until():
            while dpy.pending_events():
                event = dpy.next_event()
                self.handler(event, time.monotonic())
                if until():
                    return
            left = deadline - time.monotonic()
            if left <= 0:
                raise BenchError(f"timed out after {timeout:.0f} s waiting for {what}")
            select.select([fd], [], [], min(left, IDLE_INTERVAL))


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
        on = desktop.window_id(getattr(event, "event", None))
        if kind == X.ReparentNotify and on == d.root:
            # A window leaving the root for a frame: the window manager has taken it, before it maps the frame.
            window, parent = desktop.window_id(event.window), desktop.window_id(event.parent)
            if window not in self.clients and parent != d.root and self._mine(window):
                self._take(window, parent, t)
        elif kind == X.ConfigureNotify and on == d.root:
            # A top-level window (a frame) moved or resized by the window manager.
            d.settling.moved(desktop.window_id(event.window), t)
        elif kind == X.MapNotify:
            window = desktop.window_id(event.window)
            if on == d.root:
                if event.override:
                    if self._mine(window):
                        self.popups.append((window, t))
                    return
                for client in self.clients.values():
                    if client.frame == window and client.mapped is None:
                        client.mapped = t
                        return
                if window not in self.clients and self._mine(window):
                    # Not taken by a window manager: the window itself is what is seen.
                    client = self._take(window, window, t)
                    client.mapped = t
        elif kind == X.UnmapNotify:
            window = desktop.window_id(event.window)
            client = self.clients.get(window)
            if client is not None and on == window and client.mapped is not None:
                client.unmapped = t
        elif kind == d.damage_notify:
            client = self.clients.get(desktop.window_id(event.drawable))
            if client is not None:
                d.repaired(desktop.window_id(event.damage))
                if client.mapped is not None:
                    client.frames.append((t, d.picture(client.window)))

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

    def wait_popup(self, after_count, timeout=STATE_TIMEOUT):
        self.pump(lambda: len(self.popups) > after_count, "the menu to open", timeout)
        return self.popups[after_count][0]

    def wait_settled(self, client, what):
        """Waits until the window stands where the learner sees it: its frame mapped and not moved by the window
        manager for desktop.SETTLE_QUIET seconds (openbox moves a new frame again some 15 ms after mapping it)."""
        settling = self.d.settling
        self.pump(lambda: client.mapped is not None
                  and settling.settled(client.frame, client.mapped, time.monotonic()), f"{what} to settle")

    def painted_at(self, client):
        """The moment of the first drawing after which the window no longer shows a plain fill of one colour, or
        shows its settled picture (read now), or None when there has been none such yet."""
        settled = self.d.picture(client.window)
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
    try:
        subprocess.run(["xdotool", *args], env=env, check=True, stdout=subprocess.DEVNULL, timeout=20)
    except (subprocess.CalledProcessError, subprocess.TimeoutExpired) as e:
        raise BenchError(f"xdotool {' '.join(args)}: {e}") from None


def say(text):
    print(f"real_display: {text}", file=sys.stderr, flush=True)


def click(run, env, client, x, y, what):
    """A click at the client-relative point (x, y) of the window, where the learner sees it: once the window has
    settled, at its place on the screen read then, and pressed only once the pointer is over that point of that
    window (a window moved in the meantime is followed, and said so)."""
    for attempt in range(1, CLICK_ATTEMPTS + 1):
        run.wait_settled(client, what)
        sx, sy = run.d.screen_position(client.window, x, y)
        xdotool(env, "mousemove", str(sx), str(sy))
        under, at = run.d.pointer(client.window)
        if under == client.frame and at == (x, y):
            xdotool(env, "click", "1")
            return
        say(f"{what}: the pointer sent to ({sx}, {sy}) is at {at} of the window and over {under:#x}, not at "
            f"({x}, {y}) of its frame {client.frame:#x} (attempt {attempt}); the place is read again")
    raise BenchError(f"{what}: the pointer could not be put on ({x}, {y}) of the window in {CLICK_ATTEMPTS} tries")


def click_until(run, env, client, x, y, what, happened, result):
    """Clicks until `happened()` is true, waiting CLICK_TIMEOUT seconds after each click; a click that missed is
    said and tried again, up to CLICK_ATTEMPTS times."""
    for attempt in range(1, CLICK_ATTEMPTS + 1):
        click(run, env, client, x, y, what)
        try:
            run.pump(happened, result, CLICK_TIMEOUT)
            return
        except BenchError:
            if attempt == CLICK_ATTEMPTS:
                raise
            say(f"{what}: the click did not bring about {result} within {CLICK_TIMEOUT:.0f} s (attempt {attempt});"
                " clicking again")


def open_menu_item(run, env, setup, downs, what, taken):
    """Help > its item number `downs`, by a click on the menu's title and keys once the menu is open; the window
    it opens, once mapped. A menu that opened no window is closed and opened again, said so."""
    menu_height = setup.size[1] - SETUP_PICTURE_HEIGHT
    for attempt in range(1, CLICK_ATTEMPTS + 1):
        before = len(run.popups)
        click_until(run, env, setup, MENU_HELP_X, max(menu_height // 2, 1), "the Help menu's title",
                    lambda: len(run.popups) > before, "the Help menu open")
        xdotool(env, "key", *(["Down"] * downs), "Return")
        try:
            return run.wait_client(what, after=taken, timeout=CLICK_TIMEOUT)
        except BenchError:
            if attempt == CLICK_ATTEMPTS:
                raise
            say(f"the Help menu's item {downs} opened no window within {CLICK_TIMEOUT:.0f} s (attempt {attempt});"
                " closing the menu and opening it again")
            xdotool(env, "key", "Escape", "Escape")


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

            help_window = open_menu_item(run, env, setup, 2, "the help window", taken)
            run.wait_painted(help_window, "the help window")
            click_until(run, env, help_window, *HELP_CLOSE_POINT, "the help window's chart",
                        lambda: help_window.unmapped is not None, "the help window closed")
            run.wait_idle("help window closed")
            taken = set(run.clients)

            about = open_menu_item(run, env, setup, 1, "the about window", taken)
            run.wait_painted(about, "the about window")
            figures["hwm-overlays"] = read_status(run.pid, "VmHWM")
            click_until(run, env, about, *ABOUT_CLOSE_POINT, "the about window's picture",
                        lambda: about.unmapped is not None, "the about window closed")
            # The pointer back out of the way of the next program's window.
            xdotool(env, "mousemove", str(SCREEN[0] - 1), str(SCREEN[1] - 1))
        return figures
    finally:
        run.stop()


# ---- the desktop -----------------------------------------------------------------------------------------------

class Program:
    def __init__(self, name, argv, env=None):
        self.name, self.argv, self.env = name, argv, env or {}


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


def on_a_desktop(args):
    """Xvfb with openbox and a session bus of their own (tests/desktop/desktop.py), the benchmark on it; nothing
    started for it outlives it: the display server, the window manager, the bus, any service the bus started and
    every program measured carry the desktop's private runtime dir, and whatever still carries it at the end is
    stopped. The work dir (logs, and a screenshot when the measuring failed) is kept when the measuring failed."""
    workdir = tempfile.mkdtemp(prefix="sorami-display-")
    # A home of the run's own, kept across its runs as a learner's is: kanatest keeps its statistics there, and
    # nothing is left in the user's.
    home = os.path.join(workdir, "home")
    folders = {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
               "XDG_CACHE_HOME": os.path.join(home, ".cache"), "XDG_DATA_HOME": os.path.join(home, ".local", "share")}
    for path in folders.values():
        os.makedirs(path, exist_ok=True)
    if not os.environ.get("LANG") and not os.environ.get("LC_ALL"):
        folders["LANG"] = "C.UTF-8"
    code = 2
    try:
        with desktop.Desktop(wm="openbox", size=SCREEN, workdir=workdir, env=folders, bus=True) as d:
            env = dict(d.env)
            # Each program picks its platform as on a learner's X desktop.
            env.pop("QT_QPA_PLATFORM", None)
            display = Display(d.display)
            try:
                xdotool(env, "mousemove", str(SCREEN[0] - 1), str(SCREEN[1] - 1))
                met = (breakdown if args.breakdown else benchmark)(args, display, env, workdir)
            finally:
                display.close()
        code = 0 if met else 1
    except (desktop.Failed, desktop.DesktopError) as e:
        say(str(e))
    finally:
        if code == 2:
            say(f"the logs and a screenshot are kept in {workdir}")
            for name in sorted(os.listdir(workdir)):
                path = os.path.join(workdir, name)
                if os.path.isfile(path) and name.endswith((".log", ".out")):
                    with open(path, errors="replace") as f:
                        tail = f.read()[-2000:]
                    if tail.strip():
                        print(f"--- {name} (end) ---\n{tail}", file=sys.stderr)
        else:
            shutil.rmtree(workdir, ignore_errors=True)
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
    args = parse(sys.argv[1:])

    def stop(signum, _frame):
        # Ends the run through its clean-up: the desktop and everything started on it are stopped.
        raise SystemExit(128 + signum)
    for signum in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(signum, stop)
    return on_a_desktop(args)


if __name__ == "__main__":
    sys.exit(main())

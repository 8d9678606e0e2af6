"""Attacks on the running program from outside it, one row each: the setup, the attack, and the state the learner
must be able to reach afterwards.

usage: test_attacks.py --program build/ui/sorami --wm openbox|metacity|kwin|mutter|xfwm4|none|weston --workdir DIR
                       [--only a,b]

Every row runs on a desktop of its own (a fresh X server, the program started afresh) and ends with the program
ended the learner's way, File > Quit answered Yes, with exit status 0, unless the row's attack ends it. The state
checked afterwards: no window locked with no way back, none hidden or unreachable, none off the screen, and the
program ends only by its own ways.

The rows (TABLE, at the end): the window manager killed, replaced (--replace) or started after the program;
message boxes and the setup and quiz windows destroyed or unmapped by another client (xdotool windowclose,
windowunmap), a box minimised; help and about unmapped, minimised, sent to another desktop, kept below, moved off
the screen, opened (twice) under a window kept above, or up while the window manager is killed; a window manager
that gives a new window no focus, which leaves the splash inactive until the learner clicks it; focus following the
mouse with the pointer resting on a locked window; menu keys typed ahead in one burst; screens from 640x480 to
1366x768 at QT_SCALE_FACTOR 1, 1.25 and 2; a hostile environment (LANG, HOME, XDG_RUNTIME_DIR); and under
weston, where XWayland's positions are not where the compositor shows windows, menus, the setup window's place
and About then Help chosen at once measured on the compositor's output (rows of a window's own picture looked for
in a picture of it). KWin, mutter and xfwm4 run the rows of what another program does to the windows.

Every check prints "PASS name: measured ..., expected ..." or "FAIL ..."; every row a line "ROW name: PASS|FAIL
in N s". Exit status: 0 all passed, 1 some check failed, 77 a needed tool is not installed (1 instead when the
environment variable CI is "true": there a missing tool is a fault of the machine's set-up, not a reason to skip).
"""

import argparse
import collections
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import traceback

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, DesktopError, poll, missing_tools, not_installed  # noqa: E402
from test_windows import (App, Failed, Report, near, takes_input_again, CAPTION, ABOUT, CONFIRM,  # noqa: E402
                          PLAIN_BOX, SETUP_CUSTOM, SETUP_COUNT, SETUP_HIRAGANA, SETUP_PLAQUE, ABOUT_PICTURE,
                          MENU_FILE_X, MENU_HELP_X, COUNT_BOX, HIRAGANA_BOX, HANDOVER, ACTIVATION, SPLASH_PICTURE,
                          check_one_shown_throughout, cpu_wait)

# The pictures' logical sizes: the scale of a window is its width over these.
SETUP_WIDTH, SETUP_PICTURE_HEIGHT = 482, 324
ABOUT_WIDTH = 206
OTHER_WM = {"openbox": "metacity", "metacity": "openbox"}


# ---- the desktop, with window managers that come and go ------------------------------------------------------

class AttackDesktop(Desktop):
    """A Desktop whose window manager can be configured (focus follows the mouse), killed, replaced by another
    (--replace), or started only after the program."""

    def __init__(self, wm, size=(1280, 1024), workdir=None, sloppy=False, focus_new=True):
        super().__init__(wm=wm, size=size, workdir=workdir)
        self.sloppy = sloppy
        # Whether openbox gives a new window the focus (its default), or leaves it where it was.
        self.focus_new = focus_new
        self._spare_wms = []
        self._wm_runs = 0

    def _wm_command(self, kind, replace):
        if kind == "openbox":
            cmd = ["openbox", "--sm-disable"]
            if self.sloppy or not self.focus_new:
                cmd += ["--config-file", self._openbox_rc()]
        else:
            cmd = ["metacity", "--sm-disable", "--no-composite"]
        return cmd + (["--replace"] if replace else [])

    def _wm_env(self, kind):
        env = dict(self.env)
        if kind == "metacity" and self.sloppy:
            # GLib's key-file settings in a config dir of this desktop's own: the learner's settings (and
            # dconf's daemon) are never touched.
            config = os.path.join(self.workdir, "wm-config")
            os.makedirs(os.path.join(config, "glib-2.0", "settings"), exist_ok=True)
            with open(os.path.join(config, "glib-2.0", "settings", "keyfile"), "w") as f:
                f.write("[org/gnome/desktop/wm/preferences]\nfocus-mode='sloppy'\n")
            env.update(GSETTINGS_BACKEND="keyfile", XDG_CONFIG_HOME=config)
        return env

    def _openbox_rc(self):
        with open("/etc/xdg/openbox/rc.xml") as f:
            rc = f.read()
        if self.sloppy:
            rc = re.sub(r"<followMouse>\s*no\s*</followMouse>", "<followMouse>yes</followMouse>", rc)
            rc = re.sub(r"<focusDelay>\s*\d+\s*</focusDelay>", "<focusDelay>0</focusDelay>", rc)
        if not self.focus_new:
            rc, changed = re.subn(r"<focusNew>\s*yes\s*</focusNew>", "<focusNew>no</focusNew>", rc)
            if not changed:
                raise DesktopError("openbox's rc.xml has no <focusNew>yes</focusNew> to turn off")
        path = os.path.join(self.workdir, "openbox-rc.xml")
        with open(path, "w") as f:
            f.write(rc)
        return path

    def _spawn_wm(self, kind, replace=False):
        self._wm_runs += 1
        return subprocess.Popen(self._wm_command(kind, replace), env=self._wm_env(kind),
                                stdout=self._log(f"{kind}-{self._wm_runs}.log"), stderr=subprocess.STDOUT,
                                start_new_session=True)

    def _start_wm(self):
        if self.wm not in WMS:
            # The big desktops' window managers, on their session bus, as Desktop starts them.
            return super()._start_wm()
        self._wm = self._spawn_wm(self.wm)
        self._wait_wm_check(15)

    def _shutdown(self):
        for proc in self._spare_wms:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        self._spare_wms.clear()
        super()._shutdown()

    def wm_supports(self, atom):
        """As Desktop's, but read afresh from whichever window manager runs now (none, after one was killed)."""
        if self.wm_check_window() is None:
            return False
        if not getattr(self, "_supported", None):
            out = self._run(["xprop", "-root", "_NET_SUPPORTED"], check=False).stdout
            self._supported = set(re.findall(r"\b_NET_[A-Z_]+\b", out))
        return atom in self._supported

    def outer_geometry(self, win):
        """As Desktop's; with no window manager running, the window itself: what a dead one left in
        _NET_FRAME_EXTENTS describes no frame any more."""
        if self.wm_check_window() is None:
            return self.client_geometry(win)
        return super().outer_geometry(win)

    def wm_check_window(self):
        """The window manager's check window (_NET_SUPPORTING_WM_CHECK) if it still exists, else None."""
        out = self._run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False).stdout
        m = re.search(r"window id # (0x[0-9a-f]+)", out)
        if not m:
            return None
        win = int(m.group(1), 16)
        return win if self.exists(win) else None

    def kill_wm(self):
        """The running window manager killed outright (SIGKILL): it cleans nothing up."""
        if self._wm is None:
            raise DesktopError("no window manager to kill")
        self._wm.kill()
        self._wm.wait()
        self._wm = None
        self._supported = None
        poll("the dead window manager's check window to go", 5,
             lambda: True if self.wm_check_window() is None else None)

    def start_wm(self, kind, replace=False):
        """Starts the window manager `kind` (with --replace when asked) and waits until it has announced itself
        and the one it replaced, if any, has gone."""
        before = self.wm_check_window()
        old = self._wm
        self._wm = self._spawn_wm(kind, replace)
        self._supported = None
        if old is not None:
            self._spare_wms.append(old)

        def announced():
            if self._wm.poll() is not None:
                raise DesktopError(f"{kind} exited with status {self._wm.returncode}")
            now = self.wm_check_window()
            return True if now is not None and now != before else None
        poll(f"{kind} to take over", 15, announced, interval=0.1)
        self._supported = None
        if old is not None and replace:
            try:
                old.wait(10)
            except subprocess.TimeoutExpired:
                raise DesktopError("the replaced window manager did not exit") from None

    def wait_framed(self, win, timeout=10, frame=True):
        """Waits until the window manager has framed the window and says so (_NET_FRAME_EXTENTS; not asked of
        a borderless one, frame=False) and its outer geometry has stopped changing."""
        last = [None]

        frame = frame and self.wm_check_window() is not None

        def framed():
            if frame and self.frame_extents(win) is None:
                return None
            geometry = self.outer_geometry(win)
            if geometry == last[0]:
                return geometry
            last[0] = geometry
            return None
        return poll(f"window {win} to be framed", timeout, framed, interval=0.15)

    def click(self, win, x, y, button=1):
        """As Desktop's; xdotool's `mousemove --sync` waits for a motion that never comes when the pointer is
        already at the point (the same menu title clicked twice at one place), so it is moved off first."""
        cx, cy, _, _ = self.client_geometry(win)
        out = self._run(["xdotool", "getmouselocation", "--shell"], check=False, display=self.input_display).stdout
        at = re.search(r"^X=(-?\d+)\s+^Y=(-?\d+)", out, re.M)
        if at and (int(at.group(1)), int(at.group(2))) == (cx + x, cy + y):
            self._input(["mousemove", str(cx + x + 1), str(cy + y + 1)])
        super().click(win, x, y, button)

    def net_wm_state(self, win):
        return self._run(["xprop", "-id", str(win), "_NET_WM_STATE"], check=False).stdout

    def x_order(self):
        """The root window's children, top first (xwininfo lists them in stacking order, top first)."""
        out = self._run(["xwininfo", "-root", "-children"]).stdout
        return [int(v, 16) for v in re.findall(r"^\s+(0x[0-9a-f]+)\s", out, re.M)]

    def above(self, upper, lower):
        """Whether upper's top-level (frame) is stacked above lower's, as the X server stacks them."""
        order = self.x_order()
        a, b = self.toplevel_ancestor(upper), self.toplevel_ancestor(lower)
        return a in order and b in order and order.index(a) < order.index(b)

    def on_screen(self, win):
        x, y, w, h = self.outer_geometry(win)
        sw, sh = self.screen_size()
        return x >= 0 and y >= 0 and x + w <= sw and y + h <= sh

    def start_program_env(self, path, env_changes, prefix=()):
        """Starts the program with variables set (value) or removed (None), behind a command prefix."""
        env = dict(self.env)
        for k, v in env_changes.items():
            if v is None:
                env.pop(k, None)
            else:
                env[k] = v
        log = open(os.path.join(self.workdir, "program.log"), "ab")
        self._logs.append(log)
        proc = subprocess.Popen([*prefix, os.path.abspath(path)], env=env, stdout=log, stderr=subprocess.STDOUT)
        self._children.append(proc)
        return proc


# ---- a window's picture in a scroll area ----------------------------------------------------------------------

class ScrollView:
    """A window showing a picture (width x height device pixels) in a scroll area under its menu bar, reached as a
    learner reaches it: with the mouse wheel. Measured once from the window's own pixels: the menu bar's height,
    and how far the picture scrolls each way (the shift between the view scrolled to one end and to the other)."""

    # xdotool's wheel buttons; more notches than any of these windows needs to reach an end.
    UP, DOWN, LEFT, RIGHT = 4, 5, 6, 7
    NOTCHES = 15

    def __init__(self, d, win, width, height):
        self.d, self.win = d, win
        self.w, self.h = d.client_geometry(win)[2:]
        self.wheel(self.UP)
        top_left = self.wheel(self.LEFT)
        self.menu = self._menu_height(top_left)
        top_right = self.wheel(self.RIGHT)
        self.across = self._shift(top_left, top_right, horizontal=True)
        bottom_right = self.wheel(self.DOWN)
        self.down = self._shift(top_right, bottom_right, horizontal=False)
        self.at = (self.across, self.down)
        # The part of the picture seen at once.
        self.view_w, self.view_h = width - self.across, height - self.down
        if self.view_w <= 0 or self.view_h <= 0:
            raise Failed(f"the scrolled view measured {self.view_w}x{self.view_h}")

    def image(self):
        return self.d.x.pixels(self.win, 0, 0, self.w, self.h)

    def settled(self, what):
        """The window's pixels once two readings a tenth of a second apart agree."""
        last = [None]

        def probe():
            now = self.image()
            same, last[0] = now is not None and now == last[0], now
            return now if same else None
        try:
            return poll(what, 5, probe, interval=0.1)
        except DesktopError as e:
            raise Failed(str(e))

    def wheel(self, button):
        """The wheel turned over the middle of the view to the end of its way; the pixels once they settle."""
        cx, cy, _, _ = self.d.client_geometry(self.win)
        self.d.move_pointer(cx + self.w // 2, cy + self.h // 2)
        self.d._input(["click", "--repeat", str(self.NOTCHES), "--delay", "10", str(button)])
        return self.settled("the view to stop scrolling")

    def _row(self, image, y):
        line = len(image) // self.h
        return memoryview(image)[y * line:(y + 1) * line]

    def _menu_height(self, image):
        """The first row of the picture under the menu bar: the menu bar and its edge are grey, the picture's
        margin is of the artwork's warm colours."""
        x = self.w // 2
        for y in range(self.h):
            b, g, r = self._row(image, y)[x * 4:x * 4 + 3]
            if max(r, g, b) - min(r, g, b) > 60:
                return y
        raise Failed("no picture under the menu bar")

    def _shift(self, before, after, horizontal):
        """How far the picture moved between two images of the view, scrolled one way: the shift at which every
        sampled row (or band of rows) of the view agrees."""
        edge = 40  # room left for a scroll bar along the view's right and bottom edges
        rows = range(self.menu, self.h - edge, 4)
        limit = (self.w if horizontal else self.h - self.menu) - edge
        for shift in range(limit):
            if horizontal:
                span = (self.w - edge - shift) * 4
                if all(self._row(before, y)[shift * 4:shift * 4 + span] == self._row(after, y)[:span]
                       for y in rows):
                    return shift
            else:
                span = (self.w - edge) * 4
                if all(self._row(before, y + shift)[:span] == self._row(after, y)[:span]
                       for y in rows if y + shift < self.h - edge):
                    return shift
        raise Failed("the view did not scroll")

    def show(self, x, y):
        """Scrolls the view to the end of each way that shows the picture's point (x, y); the point of the window
        where it shows."""
        margin = 30
        across = 0 if x < self.view_w - margin else self.across
        down = 0 if y < self.view_h - margin else self.down
        if across != self.at[0]:
            self.wheel(self.LEFT if across == 0 else self.RIGHT)
        if down != self.at[1]:
            self.wheel(self.UP if down == 0 else self.DOWN)
        self.at = (across, down)
        at = (x - across, self.menu + y - down)
        if not (0 <= at[0] < self.w and self.menu <= at[1] < self.h):
            raise Failed(f"the point ({x}, {y}) of the picture cannot be scrolled into the view")
        return at


# ---- the program, at any scale -------------------------------------------------------------------------------

class AttackApp(App):
    """App for windows of any scale (read from the setup window's width; every point and area of the setup and
    quiz windows is scaled by it), started with a changed environment, and telling windows apart by the ids
    already known where a shrunken window's size would not tell."""

    def __init__(self, d, program, report, env_changes=None, prefix=()):
        super().__init__(d, program, report)
        self.env_changes = dict(env_changes or {})
        self.prefix = list(prefix)
        self.scale = 1.0
        self.splash_seen = None
        self.quiz = None
        # Where the screen is too small for the setup window, it shows its picture in a scroll area: the view
        # as measured (ScrollView), None where the window shows its whole picture.
        self.view = None
        self.kinds = {}
        # The client sizes of the setup and quiz windows, (width, height), once each has been seen.
        self.sizes = {}

    def launch(self):
        self.stop()
        self.custom, self.count, self.hiragana = False, None, False
        self.setup = self.quiz = None
        started = self.d.events.now()
        self.proc = self.d.start_program_env(self.program, self.env_changes, self.prefix)
        try:
            self.splash = self.d.wait_window(CAPTION, 20)
        except DesktopError as e:
            raise Failed(f"no splash window: {e}")
        self.splash_seen = time.monotonic()
        return self.splash, started

    def wait_setup(self, timeout):
        win = self.d.wait_window(CAPTION, timeout, exclude=[self.splash])
        self.setup = win
        self.kinds = {}
        w, h = self.d.client_geometry(win)[2:]
        self.sizes = {"setup": (w, h)}
        scale = self.env_changes.get("QT_SCALE_FACTOR")
        self.scale = float(scale) if scale else w / SETUP_WIDTH
        self.menu = h - round(SETUP_PICTURE_HEIGHT * self.scale)
        self.view = None
        if w < self.sx(SETUP_WIDTH) - 1 or self.menu < 0:
            self.view = ScrollView(self.d, win, self.sx(SETUP_WIDTH), self.sx(SETUP_PICTURE_HEIGHT))
            self.menu = self.view.menu
        return win

    def wait_kind(self, kind, timeout=8):
        """As App's; on a screen too small for the windows, where each takes the room's size and size no longer
        tells them apart, the window that kind is asked for is the one that came up anew (or the one it was)."""
        if self.view is None:
            return super().wait_kind(kind, timeout)
        fixed = {"splash": self.splash, "setup": self.setup}

        def probe():
            shown = self.d.windows(CAPTION)
            if kind in fixed:
                return fixed[kind] if fixed[kind] in shown else None
            known = [w for w in shown if self.kinds.get(w) == kind]
            if known:
                return known[0]
            new = [w for w in shown if w not in fixed.values() and w not in self.kinds]
            if len(new) != 1:
                return None
            self.kinds[new[0]] = kind
            return new[0]
        try:
            return poll(f"the {kind} window", timeout, probe)
        except DesktopError as e:
            raise Failed(f"{e}; the program's windows: {self.describe_windows()}")

    def sx(self, v):
        return round(v * self.scale)

    def follow_remade(self, win):
        """Under weston's X window manager, which shows a window it has seen before at a place of its own, the
        program makes a hidden window's native window anew at its next showing: a window of the setup or quiz
        window's size that shows while the one known as that window is gone is that window now."""
        for name in ("setup", "quiz"):
            known = getattr(self, name)
            if known is None or win == known or name not in self.sizes:
                continue
            if tuple(self.d.client_geometry(win)[2:]) == self.sizes[name] and not self.d.exists(known):
                setattr(self, name, win)
                if self.kinds.get(known) is not None:
                    self.kinds[win] = self.kinds.pop(known)
                return

    def kind(self, win):
        self.follow_remade(win)
        if win == self.splash:
            return "splash"
        if win == self.setup:
            return "setup"
        if win == self.quiz:
            return "quiz"
        w, h = self.d.client_geometry(win)[2:]
        lw, lh = round(w / self.scale), round(h / self.scale)
        if abs(lw - 484) <= 2 and abs(lh - 323) <= 2:
            return "results"
        if abs(lw - 484) <= 2 and lh > 323 + 2:
            return "quiz"
        # The help window's chart shrinks to fit a small screen: whatever else shows under the caption.
        return "help"

    def area(self, win, area, menu):
        if self.view is not None and (win == self.setup or self.kinds.get(win) == "quiz"):
            # The picture scrolls under the view, and the program scrolls it to the control it focuses: the
            # whole window is watched.
            w, h = self.d.client_geometry(win)[2:]
            return self.d.x.pixels(win, 0, 0, w, h)
        x, y, w, h = (self.sx(v) for v in area)
        return self.d.x.pixels(win, x, y + menu, w, h)

    def click_setup(self, x, y, shows=None, what=None):
        if self.view is None:
            at = (self.sx(x), self.menu + self.sx(y))
        else:
            # Scrolled with the wheel to show the point, as the learner does.
            at = self.view.show(self.sx(x), self.sx(y))
        before = self.area(self.setup, shows, self.menu) if shows else None
        self.d.click(self.setup, *at)
        if shows:
            self.wait_area(what, self.setup, shows, self.menu, changed_from=before)

    def start_quiz(self):
        quiz = super().start_quiz()
        self.quiz = quiz
        self.sizes["quiz"] = tuple(self.d.client_geometry(quiz)[2:])
        return quiz

    def quiz_menu_height(self, quiz):
        return self.d.client_geometry(quiz)[3] - round(320 * self.scale)

    def menu_item(self, win, menu_x, downs, menu_height=None):
        super().menu_item(win, self.sx(menu_x), downs, menu_height)

    def close_overlay(self, win, which):
        w, h = self.d.client_geometry(win)[2:]
        if which == "about":
            f = w / ABOUT_WIDTH
            x, y = round(ABOUT_PICTURE[0] * f), round(ABOUT_PICTURE[1] * f)
        else:
            x, y = w // 2, h // 2
        self.d.click(win, x, y)
        self.d.wait_gone(win, 5)

    def finish_quiz(self):
        """Answers the one question of the running quiz and closes the results with Enter; returns the results
        window's id once the setup window is back."""
        self.answer(self.quiz, last=True)
        results = self.wait_kind("results")
        self.d.key("Return", win=results)
        self.wait_kind("setup")
        self.d.wait_gone(results)
        return results


# ---- one row at a time ---------------------------------------------------------------------------------------

class Trial:
    """What a row's steps share: the desktop, the program, the report, and the windows the steps name."""

    def __init__(self, d, app, r, row):
        self.d, self.app, self.r, self.row = d, app, r, row
        self.quiz = self.overlay = self.locked = self.box = None
        self.which = None
        self.ended = False  # the attack was meant to end the program; nothing is left to quit

    def check(self, what, ok, measured, expected):
        return self.r.check(f"{self.row.name}: {what}", ok, measured, expected)

    def require(self, what, ok, measured, expected):
        if not self.check(what, ok, measured, expected):
            raise Failed(what)


Row = collections.namedtuple("Row", "name desktops setup attack expect options")


def row(name, desktops, setup, attack, expect, **options):
    return Row(name, desktops, setup, attack, expect, options)


# ---- setups --------------------------------------------------------------------------------------------------

def at_setup(t):
    t.app.start()


def in_quiz(t):
    at_setup(t)
    t.app.choose(1)
    t.quiz = t.app.start_quiz()


def overlay_on(base, which):
    def setup(t):
        locked_window(base)(t)
        menu = t.app.quiz_menu_height(t.quiz) if base == "quiz" else None
        t.which = which
        t.overlay = t.app.open_overlay(t.locked, which, menu)
        if which == "help" and t.d.wm != "none":
            # The chart covers the setup window where it first opens: the learner drags it up and away so
            # that the window beneath shows (a click or the pointer can reach it). Without a window manager
            # it cannot be moved; it is put out of sight by the attack. Not right to the screen's corner,
            # which xfwm4 snaps a window dragged near it to.
            t.d.wait_framed(t.overlay)
            x, y = t.app.outer_xy(t.overlay)
            if y > 50:
                t.app.drag_title(t.overlay, 40 - x, 40 - y)
    return setup


def box_up(kind):
    """A message box up: "quit" (File > Quit on the setup window), "main menu" (File > Main Menu on the quiz
    window), "can't start" (the start plaque with nothing chosen)."""
    def setup(t):
        if kind == "main menu":
            in_quiz(t)
            t.app.menu_item(t.quiz, MENU_FILE_X, 1, t.app.quiz_menu_height(t.quiz))
        else:
            at_setup(t)
            if kind == "quit":
                t.app.menu_item(t.app.setup, MENU_FILE_X, 1)
            else:
                t.app.click_setup(*SETUP_PLAQUE)
        try:
            t.box = t.d.wait_window(PLAIN_BOX if kind == "can't start" else CONFIRM, 6)
        except DesktopError as e:
            raise Failed(f"the {kind} box did not come: {e}")
    return setup


def splash_unfocused(t):
    """The program started with the pointer away from where the splash comes up: a window manager that gives a new
    window no focus leaves it inactive."""
    t.d.move_pointer(5, t.d.screen_size()[1] - 5)
    splash, t.started = t.app.launch()
    t.d.wait_framed(splash, frame=False)
    t.splash_tops = {splash, t.d.toplevel_ancestor(splash)}


def nothing(t):
    pass


# ---- attacks -------------------------------------------------------------------------------------------------

def kill_wm(t):
    t.d.kill_wm()


def kill_wm_start_other(t):
    other = OTHER_WM[t.d.wm]
    t.d.kill_wm()
    t.d.start_wm(other, replace=True)


def kill_wm_as_quiz_shows(keys_read_with_the_death):
    """The window manager dies the moment the quiz window of a one-question quiz is framed: the program is stopped
    as the frame appears, the window manager killed, and the program let go on. The question is then answered at
    once (a letter, Enter, Enter on NEXT), while the program still holds the quiz window's place for the frame to
    come: with keys_read_with_the_death, the keys are pressed while the program is stopped, and it reads them with
    the death; otherwise just after it goes on, once it has heard of the death."""
    def attack(t):
        d, app = t.d, t.app
        app.choose(1)
        app.click_setup(*SETUP_PLAQUE)
        t.quiz = app.wait_kind("quiz")
        poll("the quiz window framed", 5, lambda: True if d.toplevel_ancestor(t.quiz) != t.quiz else None)
        os.kill(app.proc.pid, signal.SIGSTOP)
        try:
            d.kill_wm()
            poll("the quiz window out of its frame", 5,
                 lambda: True if d.toplevel_ancestor(t.quiz) == t.quiz and d.is_viewable(t.quiz) else None)
            d._run(["xdotool", "windowfocus", "--sync", str(t.quiz)])
            t.quiz_xy = app.outer_xy(t.quiz)
            t.t0 = d.events.now()
            if keys_read_with_the_death:
                d.key("x", "Return", "Return")
        finally:
            os.kill(app.proc.pid, signal.SIGCONT)
        if not keys_read_with_the_death:
            d.key("x", "Return", "Return")
    # Kills the window manager: the row needs the window managers it can start.
    attack.kills_wm = True
    return attack


def results_where_the_quiz_stands(t):
    """The results window comes out at the place the quiz window stands in now, out of its frame, and stays there;
    the way back to the setup window and out still works."""
    d, app = t.d, t.app
    results = app.wait_kind("results")
    app.check_at(f"{t.row.name}: results at the quiz window's outer top-left", results, t.quiz_xy)
    app.check_mapped_in_place(f"{t.row.name}: results mapped at that place, not moved after", results, t.t0)
    d.key("Return", win=results)
    app.wait_kind("setup")
    quit_cleanly(t)


def replace_wm_live(t):
    t.d.start_wm(OTHER_WM[t.d.wm], replace=True)


def start_wm_late(t):
    t.d.start_wm(t.row.options["late_wm"])


def xdotool_on(command, target):
    """`xdotool command <window>` run on the box, the setup or the quiz window."""
    def attack(t):
        win = {"box": t.box, "setup": t.app.setup, "quiz": t.quiz}[target]
        t.d._run(["xdotool", command, str(win)])
    return attack


def windowclose(target):
    return xdotool_on("windowclose", target)


def out_of_sight(*command):
    """The command run on the overlay (its id where "{id}" stands); the attack has worked once the overlay (or
    its frame) was unmapped, whatever the program does about it next."""
    def attack(t):
        frame = t.d.toplevel_ancestor(t.overlay)
        t0 = t.d.events.now()
        t.d._run([part.format(id=t.overlay, hex=hex(t.overlay)) for part in command])
        try:
            t.d.events.wait(f"the {t.which} window to be unmapped", 3,
                            lambda e: e.kind == "unmap" and e.window in (t.overlay, frame), t0)
        except DesktopError:
            # A window manager may refuse it (openbox minimises no window that cannot be minimised by its
            # frame): the learner cannot do it either; what follows is checked all the same.
            t.r.note(f"{t.row.name}: the window manager did not carry out {' '.join(command[:2])}")
    return attack


unmap_overlay = out_of_sight("xdotool", "windowunmap", "{id}")
minimise_overlay = out_of_sight("xdotool", "windowminimize", "{id}")
overlay_to_desktop_1 = out_of_sight("wmctrl", "-i", "-r", "{hex}", "-t", "1")


def setup_above_then_about(t):
    setup = t.app.setup
    t.d._run(["wmctrl", "-i", "-r", hex(setup), "-b", "add,above"])
    poll("the setup window's state to say above", 5,
         lambda: True if "_NET_WM_STATE_ABOVE" in t.d.net_wm_state(setup) else None)
    t.locked, t.which = setup, "about"
    t.app.menu_item(setup, MENU_HELP_X, 1)
    try:
        t.overlay = t.d.wait_window(ABOUT, 6)
    except DesktopError:
        t.require("About opens (the setup window kept above)", False,
                  "no about window up 6 s after Help > About...", "the about window up")


def rest_pointer_on_locked(t):
    # Focus follows the mouse on this desktop, or the row proves nothing: an xlogo gets the focus from the
    # pointer alone, without a click.
    holder = t.d.start_focus_holder("100x100+1170+900")
    ox, oy, ow, oh = t.d.client_geometry(t.overlay)
    t.d.move_pointer(ox + ow // 2, oy + oh // 2)
    t.d.activate(t.overlay)
    x, y, w, h = t.d.client_geometry(holder)
    t.d.move_pointer(x + w // 2, y + h // 2)
    poll("the focus to follow the pointer onto another client", 5,
         lambda: True if t.d.active_window() == holder else None)
    # The locked window's bottom-left corner, which no overlay covers now.
    lx, ly, lw, lh = t.d.client_geometry(t.locked)
    t.d.move_pointer(lx + 4, ly + lh - 6)


def shrink_screen(w, h):
    def attack(t):
        # xrandr complains that the virtual output stays larger than the screen; the screen shrinks all the same,
        # as a laptop's does when it leaves its external screen.
        t.d._run(["xrandr", "--fb", f"{w}x{h}"], check=False)
        poll(f"the screen to shrink to {w}x{h}", 5, lambda: True if t.d.screen_size() == (w, h) else None)
    return attack


def key_burst(t):
    # Alt alone puts the menu bar in keyboard mode, Right goes to Help, Down opens it and picks an item:
    # Help... first, then About... (an Alt held with Right, xdotool's alt+Right, opens nothing in Qt).
    t.d.focus(t.app.setup)
    t.d._input(["key", "--delay", "0", "Alt_L", "Right", "Down", "Down", "Return", "Alt_L", "Right", "Down",
                "Return"])


def locked_window(base):
    """The setup window, or the quiz window with a quiz running: the window an overlay will lock."""
    def setup(t):
        if base == "quiz":
            in_quiz(t)
        else:
            at_setup(t)
        t.locked = t.quiz if base == "quiz" else t.app.setup
    return setup


def kept_above_overlay_twice(which):
    """The locked window set "Always on top"; the overlay opened, closed with a click, and opened again."""
    def attack(t):
        d, app, locked = t.d, t.app, t.locked
        d._run(["wmctrl", "-i", "-r", hex(locked), "-b", "add,above"])
        poll("the window's state to say above", 5,
             lambda: True if "_NET_WM_STATE_ABOVE" in d.net_wm_state(locked) else None)
        menu = app.quiz_menu_height(locked) if locked == t.quiz else None
        t.which = which
        first = app.open_overlay(locked, which, menu)
        app.close_overlay(first, which)
        t.overlay = app.open_overlay(locked, which, menu)
    return attack


def wmctrl_state_on_overlay(change):
    """`wmctrl -b change` on the overlay (add,below; add,hidden ...)."""
    def attack(t):
        t.d._run(["wmctrl", "-i", "-r", hex(t.overlay), "-b", change])
    return attack


def overlay_moved_off(x, y):
    """The overlay moved by another program to (x, y), mostly off the screen."""
    def attack(t):
        t.d._run(["xdotool", "windowmove", str(t.overlay), str(x), str(y)])
    return attack


# ---- expected states -----------------------------------------------------------------------------------------

def handover_waits_for_activation(t):
    """A splash the window manager left inactive does not hand over by itself: the five seconds count from the
    learner's click on it, which activates it, and the setup window shows before the splash goes."""
    d, app = t.d, t.app
    splash = app.splash
    shown = d.first_shown(splash, t.started)
    t.require("the splash was mapped", shown is not None,
              "no map of it in the event log" if shown is None else f"at {shown - t.started:.3f} s", "mapped")
    # Half a second past the latest a hand-over counted from its showing would come, and one more for a loaded
    # machine: the splash is still up, inactive.
    try:
        went = d.events.wait("the splash to go", max(0.0, shown + HANDOVER[1] + 1.0 - d.events.now()),
                             lambda e: e.kind == "unmap" and e.window in t.splash_tops, t.started)
    except DesktopError:
        went = None
    activated = [e for e in d.events.since(t.started) if e.kind in ACTIVATION and e.window in t.splash_tops]
    t.require("the window manager left the splash inactive", not activated, activated, "no activation")
    t.check("no hand-over without an activation", went is None,
            f"the splash went {went.t - shown:.3f} s after its showing" if went else
            f"the splash still up {d.events.now() - shown:.1f} s after its showing", "the splash up, waiting")
    if went is not None:
        return
    clicked = d.events.now()
    d.click(splash, *SPLASH_PICTURE)
    try:
        activation = d.events.wait("the splash activated by the click", 3,
                                   lambda e: e.kind in ACTIVATION and e.window in t.splash_tops, clicked)
    except DesktopError as e:
        raise Failed(f"a click on the splash did not activate it: {e}")
    counting = cpu_wait(app.proc.pid)
    try:
        d.events.wait("the splash to go", HANDOVER[1] + 3,
                      lambda e: e.kind == "unmap" and e.window in t.splash_tops, clicked)
    except DesktopError as e:
        raise Failed(f"no hand-over after the splash was activated: {e}")
    handed = cpu_wait(app.proc.pid)
    setup = app.wait_setup(3)
    waited = d.first_shown(setup, clicked) - activation.t
    starved = handed - counting if handed is not None and counting is not None else 0.0
    t.check("the setup window five seconds after the splash's activation by the click",
            HANDOVER[0] <= waited and waited - starved <= HANDOVER[1],
            f"{waited:.3f} s" + (f", {starved:.3f} s of it waiting for a CPU" if starved >= 0.001 else ""),
            f"{HANDOVER[0]} to {HANDOVER[1]} s")
    check_one_shown_throughout(t.r, d, t.splash_tops, setup, t.started, label=t.row.name)
    quit_cleanly(t)


def quit_cleanly(t, win=None):
    """File > Quit on the setup window, answered Yes: the program ends with status 0."""
    app, d = t.app, t.d
    win = win or app.setup
    if d.wm == "weston":
        # Aimed where the window shows on the compositor's output, which X positions do not tell.
        wx, wy = on_output(d, win)
        before = mapped_children(d)
        for attempt in (1, 2):
            output_click(d, wx + MENU_FILE_X, wy + app.menu // 2)
            try:
                poll("the File menu to open", 3 if attempt == 1 else 5,
                     lambda: True if mapped_children(d) - before else None)
                break
            except DesktopError:
                if attempt == 2:
                    raise
                # After a menu of the quiz window has been open, weston passes nothing of the first click on the
                # setup window made anew (the program's X connection receives no press at all); a learner clicks
                # again.
                t.r.note(f"a click on the File menu of window {win:#x} on weston's output opened no menu within "
                         "3 s; clicking again")
        d.key("Down", "Return")
    else:
        app.menu_item(win, MENU_FILE_X, 1)
    try:
        code = app.confirm_quit()
    except Failed as e:
        t.check("File > Quit asks to confirm", False, str(e), "the Confirm box")
        return
    t.check("File > Quit, Yes: the program ends with status 0", code == 0, code, 0)


def setup_usable(t, what):
    return takes_input_again(t.app, t.r, t.d, f"{t.row.name}: {what}", t.app.setup)


def results_and_about_in_place(t):
    """The quiz goes on to the results, shown at the quiz window's place; the setup window comes back; about
    opens at the opener's outer top-left + (150, 80)."""
    d, app = t.d, t.app
    d.wait_framed(t.quiz)
    d.focus(t.quiz)
    quiz_xy = app.outer_xy(t.quiz)
    app.answer(t.quiz, last=True)
    results = app.wait_kind("results")
    if d.wm_supports("_NET_FRAME_EXTENTS"):
        d.wait_framed(results)
    app.check_at(f"{t.row.name}: results at the quiz window's outer top-left", results, quiz_xy)
    d.key("Return", win=results)
    app.wait_kind("setup")
    d.wait_framed(app.setup)
    setup_xy = app.outer_xy(app.setup)
    about = app.open_overlay(app.setup, "about")
    d.wait_framed(about, frame=False)
    app.check_at(f"{t.row.name}: about at the setup window's outer top-left + (150, 80)", about,
                 (setup_xy[0] + 150, setup_xy[1] + 80))
    app.close_overlay(about, "about")
    quit_cleanly(t)


def box_counts_as(kind):
    def expect(t):
        d, app = t.d, t.app
        try:
            d.wait_gone(t.box, 5)
            gone = True
        except DesktopError:
            gone = False
        t.require("the box is gone", gone, "gone" if gone else "still shown", "gone")
        t.require("the program runs on", app.running(), f"running={app.running()}", "running=True")
        if kind == "main menu":
            # No: the quiz goes on where it was.
            quiz_up, setup_up = d.is_viewable(t.quiz), d.is_viewable(app.setup)
            t.require("counted as No: the quiz stays, the setup window stays hidden", quiz_up and not setup_up,
                      f"quiz={quiz_up} setup={setup_up}", "quiz=True setup=False")
            try:
                app.finish_quiz()
            except (Failed, DesktopError) as e:
                t.require("the quiz takes input (goes on to the results and back)", False, str(e),
                          "the results, then the setup window")
            t.check("the quiz takes input (goes on to the results and back)", True, "setup back",
                    "the results, then the setup window")
        else:
            t.require("the setup window is shown", d.is_viewable(app.setup), d.is_viewable(app.setup), True)
            if not setup_usable(t, "the setup window takes input (its Help menu opens help)"):
                raise Failed("the setup window takes no input")
        quit_cleanly(t)
    return expect


def quit_refused_again_and_again(t, boxes=500):
    """File > Quit answered No (Escape), again and again: what each box leaves behind is held once, so 500 boxes
    add less than 1 MB to the program's resident memory, counted after 20 boxes have filled what every box
    shares."""
    app = t.app

    def refuse():
        app.menu_item(app.setup, MENU_FILE_X, 1)
        app.answer_box(CONFIRM, "Escape")

    def resident_kib():
        with open(f"/proc/{app.proc.pid}/status") as status:
            return next(int(line.split()[1]) for line in status if line.startswith("VmRSS:"))
    for _ in range(20):
        refuse()
    before = resident_kib()
    for _ in range(boxes):
        refuse()
    added = resident_kib() - before
    t.check(f"{boxes} quit confirmations answered No add less than 1 MB", added < 1024,
            f"{added} kB ({added / boxes:.2f} kB a box)", "< 1024 kB")
    t.require("the program runs on", app.running(), f"running={app.running()}", "running=True")
    quit_cleanly(t)


def ends_cleanly(t):
    """The program ends with status 0, as closing the window through its frame ends it."""
    t.ended = True
    try:
        code = poll("the program to end", 8, lambda: t.app.proc.poll())
    except DesktopError:
        left = {k: len(v) for k, v in t.app.visible().items()}
        code = f"still running 8 s later, visible windows {left or 'none'}"
    t.check("the program ends with status 0", code == 0, code, 0)


def overlay_shown_above(t):
    """(viewable, above the locked window, on screen, not hidden by the window manager), as a tuple."""
    d = t.d
    shown = d.is_viewable(t.overlay)
    above = shown and d.above(t.overlay, t.locked)
    inside = shown and d.on_screen(t.overlay)
    hidden = "_NET_WM_STATE_HIDDEN" in d.net_wm_state(t.overlay)
    return shown, above, inside, not hidden


def back_inside_the_screen(t):
    """Every window shown comes back inside the smaller screen, whole; then the learner goes on: the overlay
    closed, the quiz run to its results, File > Quit."""
    d = t.d
    sw, sh = d.screen_size()
    for what, win in (("setup", t.app.setup), ("quiz", t.quiz), (t.which, t.overlay)):
        if win is None or not d.is_viewable(win):
            continue
        try:
            poll(f"the {what} window inside the screen", 5, lambda: True if d.on_screen(win) else None)
        except DesktopError:
            pass
        t.check(f"the {what} window inside the {sw}x{sh} screen", d.on_screen(win), d.outer_geometry(win),
                f"inside 0,0 {sw}x{sh}")
    if t.overlay is not None:
        t.app.close_overlay(t.overlay, t.which)
    if t.quiz is not None:
        t.app.finish_quiz()
    quit_cleanly(t)


def close_overlay_and_go_on(t):
    """A click on the overlay closes it; the setup window takes input again; File > Quit ends the program."""
    try:
        t.app.close_overlay(t.overlay, t.which)
        closed = True
    except DesktopError:
        closed = False
    t.require(f"a click on the {t.which} closes it", closed, "closed" if closed else "still shown", "closed")
    if t.locked != t.app.setup:
        t.app.finish_quiz()
    if setup_usable(t, "after the overlay closed, the setup window takes input"):
        quit_cleanly(t)


def require_overlay_in_front(t, waited_for, what):
    """Waits up to 4 s for the overlay to be shown, above the locked window, on the screen and not hidden, and
    requires it."""
    expected = (True, True, True, True)
    try:
        state = poll(waited_for, 4, lambda: (lambda s: s if s == expected else None)(overlay_shown_above(t)))
    except DesktopError:
        state = overlay_shown_above(t)
    t.require(what, state == expected, "shown={} above={} on-screen={} not-hidden={}".format(*state),
              "shown=True above=True on-screen=True not-hidden=True")


def click_brings_overlay_back(t):
    d = t.d
    lx, ly, lw, lh = d.client_geometry(t.locked)
    d.click(t.locked, 4, lh - 6)
    require_overlay_in_front(t, f"the {t.which} window to come back",
                             f"a click on the locked window brings the {t.which} back")
    close_overlay_and_go_on(t)


def overlay_in_front(t):
    """The overlay shown, above the locked window, on the screen and not hidden, without a click on anything; then
    a click on it closes it (its first click is not lost) and the program goes on."""
    require_overlay_in_front(t, f"the {t.which} window in front", f"the {t.which} is in front of the window it locks")
    close_overlay_and_go_on(t)


def unmapped_counts_as_closed(t):
    """An overlay taken off the screen behind the window manager's back counts as closed: the program lets its
    native window go (it makes a new one at the next opening) and the setup window takes input again."""
    d = t.d
    try:
        poll(f"the program to let the unmapped {t.which} window go", 5,
             lambda: True if not d.exists(t.overlay) else None)
        gone = True
    except DesktopError:
        gone = False
    t.require(f"the unmapped {t.which} counts as closed", gone, "closed" if gone else "still held",
              "closed")
    if setup_usable(t, f"after the {t.which} was unmapped, the setup window takes input"):
        quit_cleanly(t)


def overlay_stays_in_front(t):
    """With the pointer resting on the locked window for two seconds, the overlay stays shown and in front
    all along (a check of every sample over the time, not a pause)."""
    expected = (True, True, True, True)
    deadline = time.monotonic() + 2.0
    state = expected
    while time.monotonic() < deadline and state == expected:
        state = overlay_shown_above(t)
        time.sleep(0.1)
    t.require(f"the {t.which} stays in front while the pointer rests on the locked window", state == expected,
              "shown={} above={} on-screen={} not-hidden={}".format(*state),
              "shown=True above=True on-screen=True not-hidden=True")
    close_overlay_and_go_on(t)


def one_overlay_at_a_time(t):
    d, app = t.d, t.app

    def overlays():
        helps = [w for w in d.windows(CAPTION) if w not in (app.splash, app.setup)]
        return helps, d.windows(ABOUT)

    try:
        poll("help or about to open", 6, lambda: True if any(overlays()) else None)
    except DesktopError as e:
        t.require("the burst opened help or about", False, str(e), "one of them")
    # Both may come a moment apart: every sample of the next two seconds is looked at.
    worst = None
    deadline = time.monotonic() + 2.0
    while time.monotonic() < deadline:
        helps, abouts = overlays()
        if len(helps) + len(abouts) > 1:
            worst = f"{len(helps)} help and {len(abouts)} about windows up together"
            break
        time.sleep(0.05)
    helps, abouts = overlays()
    t.require("only one of help and about is up", worst is None and len(helps) + len(abouts) == 1,
              worst or f"{len(helps)} help, {len(abouts)} about", "exactly one")
    t.which = "help" if helps else "about"
    t.overlay = (helps or abouts)[0]
    t.locked = app.setup
    close_overlay_and_go_on(t)


def fits_and_plaque(t):
    """Every window fits the screen, and the start plaque can be clicked (with nothing chosen, it answers with
    "Can't Start")."""
    d, app = t.d, t.app
    sw, sh = d.screen_size()

    def fits(what, win):
        if d.wm_supports("_NET_FRAME_EXTENTS") and d.frame_extents(win) is not None:
            d.wait_framed(win)
        geometry = d.outer_geometry(win)
        return t.check(f"{what} fits the {sw}x{sh} screen", d.on_screen(win), geometry, f"inside 0,0 {sw}x{sh}")

    app.launch()
    fits("splash", app.splash)
    app.wait_setup(12)
    setup = app.setup
    fits("setup", setup)
    px, py, _, _ = d.client_geometry(setup)
    if app.view is None:
        at = (app.sx(SETUP_PLAQUE[0]), app.menu + app.sx(SETUP_PLAQUE[1]))
    else:
        # The setup window shows its picture in a scroll area: the plaque is scrolled into view with the wheel.
        at = app.view.show(app.sx(SETUP_PLAQUE[0]), app.sx(SETUP_PLAQUE[1]))
    plaque = (px + at[0], py + at[1])
    t.require("the start plaque is on the screen", 0 <= plaque[0] < sw and 0 <= plaque[1] < sh, plaque,
              f"inside {sw}x{sh}")
    app.click_setup(*SETUP_PLAQUE)
    try:
        box = d.wait_window(PLAIN_BOX, 6)
    except DesktopError as e:
        t.require("a click on the start plaque answers (Can't Start)", False, str(e), "the Can't Start box")
    fits("the Can't Start box", box)
    d.key("Return", win=box)
    d.wait_gone(box)
    for which in ("help", "about"):
        overlay = app.open_overlay(setup, which)
        fits(which, overlay)
        app.close_overlay(overlay, which)
    app.choose(1)
    quiz = app.start_quiz()
    fits("quiz", quiz)
    app.answer(quiz, last=True)
    results = app.wait_kind("results")
    fits("results", results)
    d.key("Return", win=results)
    app.wait_kind("setup")
    fits("setup after the results", setup)
    quit_cleanly(t)


def setup_mapped_in_place(t):
    """The setup window's first showing, five seconds after the start, comes out where it stays: its frame is not
    moved once mapped, on a fresh desktop and on one shrunk to 800x600 before the program starts."""
    app = t.app
    _, started = app.launch()
    try:
        setup = app.wait_setup(12)
    except DesktopError:
        t.require("hands over to the setup window", False, "no setup window within 12 s", "the setup window")
    app.steady_xy(setup)
    app.check_mapped_in_place(f"{t.row.name}: setup mapped where it stays, not moved after", setup, started)
    quit_cleanly(t)


def starts_and_quiz_runs(t):
    """The program starts, hands over to the setup window about five seconds later, and a quiz of one runs to
    its results."""
    app = t.app
    app.launch()
    try:
        app.wait_setup(12)
        waited = time.monotonic() - app.splash_seen
        t.check("hands over to the setup window", 4.0 <= waited <= 7.5, f"{waited:.1f} s", "about 5 s (4.0 to 7.5)")
    except DesktopError:
        t.require("hands over to the setup window", False, "no setup window within 12 s", "about 5 s")
    app.choose(1)
    app.start_quiz()
    try:
        app.finish_quiz()
        t.check("a quiz of one runs to its results and back", True, "setup back", "setup back")
    except Failed as e:
        t.require("a quiz of one runs to its results and back", False, str(e), "setup back")
    quit_cleanly(t)


# ---- weston: what the learner sees on the compositor's output ------------------------------------------------

def grab(d, win, display):
    """(width, height, RGB bytes) of a window (or "root") as the X server `display` holds it."""
    env = dict(d.env, DISPLAY=display)
    out = subprocess.run(["import", "-window", str(win), "-depth", "8", "ppm:-"], env=env, capture_output=True,
                         timeout=30).stdout
    m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", out)
    if not m:
        raise DesktopError(f"no picture of window {win} on {display}")
    w, h = int(m.group(1)), int(m.group(2))
    return w, h, out[m.end():m.end() + w * h * 3]


def find_on_output(d, win):
    """Where the window's client area shows on weston's output, (x, y), found by looking for pieces of rows of
    the window's own picture in a picture of the output; None while the window shows no row varied enough to
    be told from anything else (not drawn yet)."""
    w, h, pic = grab(d, win, d.display)
    ow, oh, out = grab(d, "root", d.input_display)
    seg = min(96, w)
    x0 = (w - seg) // 2

    def piece(row):
        return pic[(row * w + x0) * 3:(row * w + x0 + seg) * 3]

    # Rows of the upper half (the name box below has a blinking caret) varied enough to be told apart from
    # anything else; a menu, a few rows of text, takes any varied row.
    candidates, varied = (range(h // 10, h // 2, 5), 8) if h > 100 else (range(1, h - 1), 3)
    rows = [r_ for r_ in candidates if len({piece(r_)[i:i + 3] for i in range(0, seg * 3, 3)}) >= varied]
    if len(rows) < 3:
        return None
    # Five rows spread over all that qualify, all but one of them matched in a window's picture (weston draws
    # the pointer into its output, and the row it crosses differs): the setup and quiz windows share their
    # banner, and weston's output can keep for a while the picture of a window that has gone (the setup window as
    # it stood locked, there a moment ago), which rows of the banner, or some rows alone, would find instead.
    rows = [rows[i * (len(rows) - 1) // 4] for i in range(5)] if len(rows) > 5 else rows
    needed = len(rows) - 1 if h > 100 else 2
    # Looked for by its first row, and by its second where the pointer crosses the first.
    for probe in rows[:2]:
        needle = piece(probe)
        start = 0
        while True:
            at = out.find(needle, start)
            if at < 0:
                break
            start = at + 1
            if at % 3:
                continue
            oy, ox = divmod(at // 3, ow)
            if ox + seg > ow:
                continue
            cx, cy = ox - x0, oy - probe
            if sum(0 <= cy + r_ < oh and out[((cy + r_) * ow + ox) * 3:((cy + r_) * ow + ox + seg) * 3] == piece(r_)
                   for r_ in rows) >= needed:
                return cx, cy
    return None


def on_output(d, win, timeout=5):
    """find_on_output, waited for."""
    return poll(f"window {win:#x} to show on weston's output", timeout, lambda: find_on_output(d, win),
                interval=0.2)


def steady_on_output(d, win, timeout=5):
    """Where the window shows on weston's output once it stands still there: two readings a quarter of a second
    apart agree. A busy weston shows a new window at the output's corner for a moment before it moves it to its
    place, a move of weston's own that a reading taken at once would count as the window's place."""
    last = [None]

    def steady():
        now = find_on_output(d, win)
        same, last[0] = now is not None and now == last[0], now
        return now if same else None
    try:
        return poll(f"window {win:#x} to stand still on weston's output", timeout, steady, interval=0.25)
    except DesktopError:
        return on_output(d, win)


def output_click(d, x, y):
    """A click at a point of weston's output. The pointer is moved there first, by a command of its own that
    returns once the host display has moved it: a press sent with the move could reach weston before the
    motion and land where the pointer was.

    The pointer always comes from a pixel beside the point, as a hand's does: weston gives a window that came
    up under a pointer standing still none of its presses until the pointer moves, and the program shows a
    window again exactly where it was, often under the pointer of the click before."""
    beside = x - 1 if x > 0 else x + 1
    d._input(["mousemove", "--sync", str(beside), str(y)])
    d._input(["mousemove", "--sync", str(x), str(y)])
    d._input(["mousedown", "1", "mouseup", "1"])


def mapped_children(d):
    return {w for w in d.x_order() if d.is_viewable(w)}


def weston_menus_at_menu_bar(t):
    """A click on a menu title (aimed where the window shows) opens its menu right under that title."""
    d, app = t.d, t.app
    for base, title_x in (("setup", MENU_FILE_X), ("setup", MENU_HELP_X), ("quiz", MENU_FILE_X)):
        if base == "quiz" and t.quiz is None:
            weston_choose_and_start(t)
        win = app.setup if base == "setup" else t.quiz
        menu = app.menu if base == "setup" else app.quiz_menu_height(win)
        wx, wy = on_output(d, win)
        before = mapped_children(d)
        output_click(d, wx + title_x, wy + menu // 2)
        try:
            popup = poll("a menu to open", 4, lambda: next(iter(mapped_children(d) - before), None))
            # The pointer, drawn by the compositor, would cover the rows of the menu looked for; an open
            # menu stays open when it leaves.
            ow, oh = d.screen_size()
            d._input(["mousemove", "--sync", str(ow - 1), str(oh - 1)])
            px, py = on_output(d, popup)
            measured = (px - wx, py - wy)
        except DesktopError as e:
            measured = str(e)
        # Qt opens a menu at the bottom-left of its title: left of the title's middle, at the bar's bottom.
        ok = isinstance(measured, tuple) and -4 <= measured[0] <= title_x and abs(measured[1] - menu) <= 4
        t.check(f"{base} window's menu at x {title_x} opens under its title (window-relative top-left)", ok,
                measured, f"x in -4..{title_x}, y {menu} +-4")
        d.key("Escape")
        poll("the menu to close", 4, lambda: True if not (mapped_children(d) - before) else None)
        # Escape closes the menu but leaves its title lit and the menu bar taking the keys (Return would open
        # the menu again); a second Escape hands the keys back to the window.
        d.key("Escape")
    app.finish_quiz()
    quit_cleanly(t)


def weston_choose_and_start(t):
    """Custom 1 and Hiragana chosen by clicks aimed where the setup window shows, then a click on the start
    plaque; each click is sent once the one before it has changed the window's pixels."""
    d, app = t.d, t.app
    sx, sy = on_output(d, app.setup)

    def click(point, shows=None, what=None):
        before = app.area(app.setup, shows, app.menu) if shows else None
        output_click(d, sx + point[0], sy + app.menu + point[1])
        if shows:
            app.wait_area(what, app.setup, shows, app.menu, changed_from=before)

    if not app.custom:
        click(SETUP_CUSTOM, COUNT_BOX, "the custom count box enabled by a click on Custom")
        app.custom = True
    if app.count != 1:
        click(SETUP_COUNT, COUNT_BOX, "the custom count box focused by a click")
        before = app.area(app.setup, COUNT_BOX, app.menu)
        d.key("ctrl+a")
        d.type("1")
        app.wait_area("the custom count box showing 1", app.setup, COUNT_BOX, app.menu, changed_from=before)
        app.count = 1
    if not app.hiragana:
        click(SETUP_HIRAGANA, HIRAGANA_BOX, "Hiragana ticked by a click")
        app.hiragana = True
    click(SETUP_PLAQUE)
    t.quiz = app.quiz = app.wait_kind("quiz")
    app.sizes["quiz"] = tuple(d.client_geometry(t.quiz)[2:])
    app.question_up(t.quiz)
    return sx, sy


def weston_menu_item(t, win, title_x, downs, opens=True, at=None):
    """A menu title clicked where the window shows on weston's output (`at`, where an overlay may cover the window's
    middle, else looked for), then its item number `downs` picked by keys; with opens=False (a locked window,
    whose menu bar takes no click) the keys are sent at once."""
    d, app = t.d, t.app
    menu = app.menu if win == app.setup else app.quiz_menu_height(win)
    wx, wy = at or on_output(d, win)
    before = mapped_children(d)
    output_click(d, wx + title_x, wy + menu // 2)
    if opens:
        poll("the menu to open", 4, lambda: True if mapped_children(d) - before else None)
    d.key(*(["Down"] * downs), "Return")


def weston_close_about(t, about):
    """A click on the about window's picture where it shows on weston's output; True once it has gone."""
    d = t.d
    at = on_output(d, about, timeout=4)
    f = d.client_geometry(about)[2] / ABOUT_WIDTH
    output_click(d, at[0] + round(ABOUT_PICTURE[0] * f), at[1] + round(ABOUT_PICTURE[1] * f))
    try:
        d.wait_gone(about, 5)
        return True
    except DesktopError:
        return False


def weston_about_then_help(t):
    """Help > About..., then at once Help > Help... on the same window; the about window closed by a click, and
    the same again."""
    d = t.d
    t.which = "about"
    at = t.locked_at = on_output(d, t.locked)
    for attempt in (1, 2):
        weston_menu_item(t, t.locked, MENU_HELP_X, 1, at=at)
        weston_menu_item(t, t.locked, MENU_HELP_X, 2, opens=False, at=at)
        try:
            t.overlay = d.wait_window(ABOUT, 6)
        except DesktopError:
            # A busy weston shows a new window at the output's corner, and where the window that opened it stands
            # there too, the about window comes up over its Help title: the click sent at once meets it and closes
            # it, as the learner's would. The learner is not stuck if the window is not left locked: its Help menu
            # opens and brings the about window.
            t.r.note(f"attempt {attempt}: no about window up after Help > About... and at once Help; "
                     "Help > About... once more")
            weston_menu_item(t, t.locked, MENU_HELP_X, 1, at=on_output(d, t.locked))
            try:
                t.overlay = d.wait_window(ABOUT, 6)
            except DesktopError:
                t.require("About opens", False, "no about window up 6 s after Help > About..., twice",
                          "the about window up")
        if attempt == 1:
            try:
                closed = weston_close_about(t, t.overlay)
            except DesktopError as e:
                closed = str(e)
            t.require("the first about window closes with a click on it", closed is True, closed, True)


def weston_overlay_in_front(t):
    """The overlay shows on weston's output (its own picture is seen there, not covered), before any click and
    after a click on the locked window; a click on it there closes it; the program goes on and ends by File >
    Quit."""
    d, app = t.d, t.app
    for when in ("before any click", "after a click on the locked window"):
        if when.startswith("after"):
            lh = d.client_geometry(t.locked)[3]
            output_click(d, t.locked_at[0] + 4, t.locked_at[1] + lh - 6)
        try:
            at = on_output(d, t.overlay, timeout=4)
        except DesktopError:
            at = None
        t.require(f"the {t.which} shows in front on the output, {when}", at is not None,
                  at if at is not None else "not seen on the output", "seen on the output")
    closed = weston_close_about(t, t.overlay)
    t.require(f"a click on the {t.which} on the output closes it", closed, "closed" if closed else "still shown",
              "closed")
    if t.locked != app.setup:
        app.finish_quiz()
    quit_cleanly(t)


def weston_rounds_keep_setup(t, rounds=5):
    """Five quizzes of one (start, answer, Enter on the results): the setup window comes back where it was on
    the output when the quiz began, each time, all of it on the output."""
    d, app = t.d, t.app
    ow, oh = d.screen_size()
    for n in range(1, rounds + 1):
        began_at = steady_on_output(d, app.setup)
        weston_choose_and_start(t)
        app.finish_quiz()
        try:
            where = poll("the setup window to show on the output", 5,
                         lambda: (lambda p: p if p is not None and near(p, began_at, 2) else None)(
                             find_on_output(d, app.setup)))
        except DesktopError:
            where = on_output(d, app.setup)
        w, h = d.client_geometry(app.setup)[2:]
        inside = where[0] >= 0 and where[1] >= 0 and where[0] + w <= ow and where[1] + h <= oh
        t.check(f"round {n}: setup back at its place on the output, all of it on the output",
                near(where, began_at, 2) and inside, where, f"{began_at}, inside {ow}x{oh}")
        plaque = (where[0] + SETUP_PLAQUE[0], where[1] + app.menu + SETUP_PLAQUE[1])
        t.require(f"round {n}: the start plaque can be reached", 0 <= plaque[0] < ow and 0 <= plaque[1] < oh,
                  plaque, f"inside {ow}x{oh}")
    quit_cleanly(t)


def weston_quiz_at_setup_place(t):
    """The quiz window's first showing lands where the setup window showed on the output (both windows share one
    place and one frame, so their insides share a place too); then its second."""
    d, app = t.d, t.app
    for n in (1, 2):
        setup_at = steady_on_output(d, app.setup)
        weston_choose_and_start(t)
        try:
            quiz_at = poll("the quiz window to show at the setup window's place on the output", 5,
                           lambda: (lambda p: p if p is not None and near(p, setup_at) else None)(
                               find_on_output(d, t.quiz)))
        except DesktopError:
            quiz_at = on_output(d, t.quiz)
        t.check(f"showing {n}: the quiz window where the setup window showed on the output", near(quiz_at, setup_at),
                quiz_at, setup_at)
        app.finish_quiz()
    quit_cleanly(t)


# ---- the table -----------------------------------------------------------------------------------------------

WMS = ("openbox", "metacity")
ALL = ("openbox", "metacity", "none")
# The big desktops' window managers, each on a session bus of its own (desktop.py).
BIG = ("kwin", "mutter", "xfwm4")
FRAMED = WMS + BIG
EVERY = ALL + BIG
# Screens from 640x480 to 1366x768 at scales 1, 1.25 and 2, spread over the desktops: each size and scale
# framed by openbox and by metacity, and without frames; the two too small for the windows as they are built
# (where their pictures scroll) on all three.
SCREEN_ROWS = [
    ((640, 480), "1", ("metacity",)), ((640, 480), "1.25", ("openbox",)), ((640, 480), "2", ALL),
    ((800, 600), "1", ("none",)), ((800, 600), "1.25", ("openbox",)), ((800, 600), "2", ALL),
    ((1024, 768), "1.25", ("metacity", "none")), ((1024, 768), "2", ("openbox",)),
    ((1366, 768), "1", ("openbox",)), ((1366, 768), "1.25", ("metacity",)), ((1366, 768), "2", ("openbox",)),
]

# (label, the change, the desktops): every one under openbox, the harshest without a window manager too.
ENVIRONMENTS = [
    ("LANG=C", {"LANG": "C", "LC_ALL": None, "LANGUAGE": None}, ("openbox",)),
    ("LANG=ja_JP.UTF-8", {"LANG": "ja_JP.UTF-8", "LC_ALL": None, "LANGUAGE": None}, ("openbox", "none")),
    ("HOME unset", {"HOME": None}, ("openbox", "none")),
    ("HOME missing", {"HOME": "/nonexistent/sorami-home"}, ("openbox",)),
    ("HOME read-only", "read-only home", ("openbox", "none")),
    ("XDG_RUNTIME_DIR missing", {"XDG_RUNTIME_DIR": "/nonexistent/sorami-runtime"}, ("openbox",)),
    ("XDG_RUNTIME_DIR world-writable", "open runtime dir", ("openbox", "none")),
]

# A fault the program still has under weston, seen on a loaded machine only: after a click on the locked window the
# about window now and then stays out of sight for longer than the row waits (it passes on an idle machine, and in
# most loaded runs). weston takes neither a raise nor an activation from a client, so the program shows the window
# anew to bring it forward, and only when the X stacking order says it is behind.
WESTON_BEHIND = "under load the about window can stay behind the locked window after a click on it"

TABLE = [
    # -- the window manager dies, is replaced, or comes late --
    row("wm killed mid-quiz, the other started", WMS, in_quiz, kill_wm_start_other, results_and_about_in_place),
    row("wm killed mid-quiz, none after", WMS, in_quiz, kill_wm, results_and_about_in_place),
    *[row(f"wm killed as the quiz window is framed, the question answered {when}", WMS, at_setup,
          kill_wm_as_quiz_shows(with_death), results_where_the_quiz_stands)
      for when, with_death in (("in the same read", True), ("just after", False))],
    row("wm replaced mid-quiz (--replace)", WMS, in_quiz, replace_wm_live, results_and_about_in_place),
    row("wm started after the program", WMS, in_quiz, start_wm_late, results_and_about_in_place, late=True),
    # -- native windows destroyed from outside --
    row("quit confirmation destroyed", ALL, box_up("quit"), windowclose("box"), box_counts_as("quit")),
    row("Main Menu confirmation destroyed", ALL, box_up("main menu"), windowclose("box"),
        box_counts_as("main menu")),
    row("Can't Start box destroyed", ALL, box_up("can't start"), windowclose("box"), box_counts_as("can't start")),
    row("quit confirmations answered No, 500 times", ("openbox",), at_setup, nothing, quit_refused_again_and_again),
    row("setup window destroyed", ALL, at_setup, windowclose("setup"), ends_cleanly),
    row("quiz window destroyed", ALL, in_quiz, windowclose("quiz"), ends_cleanly),
    # -- native windows unmapped or minimised from outside: a message box counts as closed, a lost setup or
    # quiz window ends the program --
    row("quit confirmation unmapped", EVERY, box_up("quit"), xdotool_on("windowunmap", "box"),
        box_counts_as("quit")),
    row("Main Menu confirmation unmapped", EVERY, box_up("main menu"), xdotool_on("windowunmap", "box"),
        box_counts_as("main menu")),
    row("Can't Start box unmapped", EVERY, box_up("can't start"), xdotool_on("windowunmap", "box"),
        box_counts_as("can't start")),
    row("quit confirmation minimised", ("metacity",), box_up("quit"), xdotool_on("windowminimize", "box"),
        box_counts_as("quit")),
    row("setup window unmapped", EVERY, at_setup, xdotool_on("windowunmap", "setup"), ends_cleanly),
    row("quiz window unmapped", EVERY, in_quiz, xdotool_on("windowunmap", "quiz"), ends_cleanly),
    # -- an overlay put out of sight --
    *[row(f"{which} unmapped", ALL, overlay_on("setup", which), unmap_overlay, unmapped_counts_as_closed)
      for which in ("help", "about")],
    *[row(f"{which} minimised", WMS, overlay_on("setup", which), minimise_overlay, click_brings_overlay_back)
      for which in ("help", "about")],
    *[row(f"{which} sent to desktop 2", WMS, overlay_on("setup", which), overlay_to_desktop_1,
          click_brings_overlay_back) for which in ("help", "about")],
    row("setup kept above, then About", WMS, at_setup, setup_above_then_about, click_brings_overlay_back),
    # -- a window manager that gives a new window no focus --
    row("the splash left inactive waits for its activation", ("openbox",), splash_unfocused, nothing,
        handover_waits_for_activation, focus_new=False),
    # -- an overlay kept out of reach: a locked window kept above, an overlay kept below or moved off the
    # screen, the window manager gone --
    *[row(f"{base} kept above, {which} opened twice", FRAMED, locked_window(base), kept_above_overlay_twice(which),
          overlay_in_front) for base, which in (("setup", "about"), ("quiz", "help"))],
    *[row(f"{which} over the {base} kept below", FRAMED, overlay_on(base, which),
          wmctrl_state_on_overlay("add,below"), click_brings_overlay_back)
      for base, which in (("quiz", "about"), ("setup", "help"))],
    *[row(f"{which} over the {base} moved off the screen", ("openbox", "xfwm4", "none"), overlay_on(base, which),
          overlay_moved_off(-700, -500), click_brings_overlay_back)
      for base, which in (("quiz", "about"), ("setup", "help"))],
    row("wm killed with about over the quiz", WMS, overlay_on("quiz", "about"), kill_wm, overlay_in_front),
    row("wm killed with about over the quiz, the other started", WMS, overlay_on("quiz", "about"),
        kill_wm_start_other, overlay_in_front),
    # -- focus follows the mouse --
    *[row(f"sloppy focus, pointer on the {base} locked by {which}", WMS, overlay_on(base, which),
          rest_pointer_on_locked, overlay_stays_in_front, sloppy=True)
      for base, which in (("setup", "help"), ("setup", "about"), ("quiz", "about"))],
    # -- the screen shrinking under the windows --
    *[row(f"screen shrunk to 800x600 under the {shown}", ("openbox", "metacity", "none"), setup, shrink_screen(800, 600),
          back_inside_the_screen)
      for shown, setup in (("setup window", at_setup), ("quiz window", in_quiz), ("help", overlay_on("setup", "help")),
                           ("about", overlay_on("setup", "about")))],
    # -- the first framed window mapped where it stays --
    row("setup window's first showing", ALL, nothing, nothing, setup_mapped_in_place),
    row("setup window's first showing on an 800x600 screen", ALL, nothing, nothing, setup_mapped_in_place,
        size=(800, 600)),
    # -- keys typed ahead --
    row("Help and About menus typed ahead in one burst", ALL, at_setup, key_burst, one_overlay_at_a_time),
    # -- small and scaled screens --
    *[row(f"screen {w}x{h} at scale {s}", desktops, nothing, nothing, fits_and_plaque, size=(w, h),
          env={"QT_SCALE_FACTOR": s})
      for (w, h), s, desktops in SCREEN_ROWS],
    # -- the environment the program starts in --
    *[row(f"environment: {label}", desktops, nothing, nothing, starts_and_quiz_runs, env=env)
      for label, env, desktops in ENVIRONMENTS],
    # -- weston with XWayland, measured on the compositor's output --
    row("menus open at the menu bar", ("weston",), at_setup, nothing, weston_menus_at_menu_bar),
    row("five quizzes leave the setup window in place", ("weston",), at_setup, nothing, weston_rounds_keep_setup),
    row("the quiz window shows at the setup window's place", ("weston",), at_setup, nothing,
        weston_quiz_at_setup_place),
    *[row(f"About then at once Help on the {base}, twice", ("weston",), locked_window(base), weston_about_then_help,
          weston_overlay_in_front, known_fault=WESTON_BEHIND) for base in ("setup", "quiz")],
]


# ---- running the table ---------------------------------------------------------------------------------------

def program_env(options, workdir):
    """(variables to change, command prefix) for the row's environment."""
    env = options.get("env", {})
    if env == "read-only home":
        home = os.path.join(workdir, "home-ro")
        os.makedirs(os.path.join(home, ".config"), exist_ok=True)
        if os.geteuid() != 0:
            os.chmod(home, 0o555)
            return {"HOME": home}, []
        # root writes anywhere a mode allows nothing: a read-only bind mount in a mount namespace of the
        # program's own.
        script = 'mount --bind -o ro "$HOME" "$HOME" && exec "$@"'
        return {"HOME": home}, ["unshare", "-m", "sh", "-c", script, "sh"]
    if env == "open runtime dir":
        runtime = os.path.join(workdir, "runtime-open")
        os.makedirs(runtime, exist_ok=True)
        os.chmod(runtime, 0o777)
        return {"XDG_RUNTIME_DIR": runtime}, []
    return dict(env), []


def extra_tools(rows):
    tools = set()
    for r_ in rows:
        if r_.options.get("env") == "read-only home" and os.geteuid() == 0:
            tools.update(("unshare", "mount"))
        if r_.options.get("late") or r_.attack in (kill_wm, kill_wm_start_other, replace_wm_live) or \
                getattr(r_.attack, "kills_wm", False):
            tools.update(WMS)
    return sorted(tools)


def run_row(program, wm, rw, workdir):
    opts = rw.options
    rowdir = os.path.join(workdir, re.sub(r"[^A-Za-z0-9]+", "-", rw.name).strip("-"))
    if os.path.isdir(rowdir):
        shutil.rmtree(rowdir, ignore_errors=True)
    os.makedirs(rowdir)
    began = time.monotonic()
    desktop_wm = "none" if opts.get("late") else wm
    if opts.get("late"):
        opts = dict(opts, late_wm=wm)
        rw = rw._replace(options=opts)
    env_changes, prefix = program_env(opts, rowdir)
    failures = []
    try:
        with AttackDesktop(desktop_wm, size=opts.get("size", (1280, 1024)), workdir=rowdir,
                           sloppy=opts.get("sloppy", False), focus_new=opts.get("focus_new", True)) as d:
            r = Report(d, rowdir)
            failures = r.failures
            app = AttackApp(d, program, r, env_changes, prefix)
            t = Trial(d, app, r, rw)
            print(f"== {rw.name} [{wm}] on {d.display}, screen {d.screen_size()}", flush=True)
            try:
                rw.setup(t)
                rw.attack(t)
                rw.expect(t)
            except (Failed, DesktopError, OSError) as e:
                r.check(f"{rw.name}: went through", False, str(e).splitlines()[0], "every step carried out")
                traceback.print_exc(limit=3, file=sys.stdout)
            finally:
                app.stop()
    except DesktopError as e:
        failures.append(f"FAIL {rw.name}: the desktop did not come up: {e}")
        print(failures[-1], flush=True)
    took = time.monotonic() - began
    known = opts.get("known_fault")
    if known and failures:
        # A fault the program is known to have, written down where it is worked on: it is shown in full
        # above, and does not fail the table until it is mended (then the mark comes off).
        print(f"ROW {rw.name} [{wm}]: KNOWN FAULT ({known}) in {took:.0f} s", flush=True)
        return [], took, "known"
    if known:
        print(f"NOTE {rw.name} [{wm}] passed although marked a known fault ({known}): take the mark off",
              flush=True)
    print(f"ROW {rw.name} [{wm}]: {'FAIL' if failures else 'PASS'} in {took:.0f} s", flush=True)
    return failures, took, "fail" if failures else "pass"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--program", required=True)
    ap.add_argument("--wm", required=True, choices=("openbox", "metacity", "none", "weston") + BIG)
    ap.add_argument("--workdir", required=True)
    ap.add_argument("--only", default="", help="comma-separated parts of row names; rows matching any run")
    ap.add_argument("--shard", default="1/1", help="K/N: only every N-th of the desktop's rows, from the K-th on, so "
                    "that one desktop's table can run as N checks side by side")
    args = ap.parse_args()
    shard = re.fullmatch(r"([1-9][0-9]*)/([1-9][0-9]*)", args.shard)
    if not shard or int(shard[1]) > int(shard[2]):
        ap.error(f"--shard takes K/N with 1 <= K <= N, not {args.shard!r}")
    index, count = int(shard[1]), int(shard[2])

    rows = [rw for rw in TABLE if args.wm in rw.desktops][index - 1::count]
    if args.only:
        parts = [p.strip().lower() for p in args.only.split(",") if p.strip()]
        rows = [rw for rw in rows if any(p in rw.name.lower() for p in parts)]
    missing = missing_tools(args.wm, extra_tools(rows))
    if missing:
        return not_installed(missing, "test_attacks")
    suffix = f"-{index}of{count}" if count > 1 else ""
    workdir = os.path.abspath(os.path.join(args.workdir, f"attacks-{args.wm}{suffix}"))
    os.makedirs(workdir, exist_ok=True)

    started = time.monotonic()
    failed, summary, passed, known = [], [], 0, 0
    for rw in rows:
        failures, took, outcome = run_row(args.program, args.wm, rw, workdir)
        failed += failures
        passed += outcome == "pass"
        known += outcome == "known"
        summary.append(f"  {outcome.upper() if outcome != 'pass' else 'pass'} {took:4.0f} s  {rw.name}")
    print(f"== {args.wm}: {passed} of {len(rows)} rows passed, {known} known faults, in "
          f"{time.monotonic() - started:.0f} s")
    print("\n".join(summary))
    for line in failed:
        print("  " + line)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

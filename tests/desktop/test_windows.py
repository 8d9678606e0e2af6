"""The program's window rules checked on a real X display with real input.

usage: test_windows.py --program build/ui/sorami --wm openbox|metacity|kwin|mutter|xfwm4|none|weston --workdir DIR
                       [--rounds N] [--repeats N] [--only scenario,...]

Every check prints one line, "PASS name: measured ..., expected ..." or "FAIL ...", and a failed check keeps a
screenshot in the work dir. Positions are outer frames as the window manager draws them, with a tolerance of
1 pixel on each axis. Exit status: 0 all passed, 1 some check failed, 77 a needed tool is not installed (1 where the
environment variable CI is "true": there a missing tool is a failure).

Under the window managers that draw frames (openbox, metacity, kwin, mutter, xfwm4) every scenario runs; without a
window manager the hand-over and the keyboard-only quiz; under weston (where X positions are not always where the
compositor shows windows) the hand-over.

No step sleeps in place of a state: each waits for the state it needs (a window shown, hidden or active, a menu
open, the pixels of a control changed by a click or a key) and checks right before sending input that it will reach
the window it is meant for (the active window for keys, the window under the pointer for clicks).
"""

import argparse
import ctypes
import os
import re
import signal
import sys
import time
import traceback

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import (Desktop, DesktopError, Failed, Report, WINDOW_MANAGERS, missing_tools, not_installed,  # noqa: E402,F401
                     poll)

TITLE = ":::Sorami [Hiragana and Katakana]:::"
# While another window of its caption is up, a window's X title carries a blank braille cell that keeps KWin from
# numbering the windows; it comes off when the window is alone again, a moment after the other is unmapped. The
# title the window manager shows is checked apart (check_title).
TITLE_MARK = "\u2800"
CAPTION = "^" + re.escape(TITLE) + "(" + TITLE_MARK + ")?$"  # (a group: xdotool matches bytes)
ABOUT = r"^:::Sorami \[About\]:::$"
PLAIN_BOX = r"^Sorami \[Hiragana and Katakana\]$"
CONFIRM = r"^Confirm$"
TOLERANCE = 1  # pixels, each axis
# Five seconds after the splash's first activation (its first showing where it is never activated), the setup
# window shows; the upper bound leaves the program and the window manager half a second to show it.
HANDOVER = (5.0, 5.5)

# What tells the program it was activated: the keyboard focus, which a window manager may give some time before it
# names the window the active one, or that naming.
ACTIVATION = ("focus", "active")

# The window managers that draw frames: every scenario runs under them.
FRAMED = ("openbox", "metacity", "kwin", "mutter", "xfwm4")
# Those that act on their key shortcuts (Alt+F4) through another program, some time after the key.
SHORTCUTS_ELSEWHERE = ("kwin",)

# Client-area sizes that tell the program's same-captioned windows apart (the menu bar adds to the height of
# the setup and quiz windows only).
SPLASH_SIZE = (328, 176)
# The sizes of the program's icon, each of which the window system is to have for every window.
ICON_SIDES = (32, 48, 64, 128, 256)
HELP_SIZE = (800, 596)
RESULTS_SIZE = (484, 323)
ABOUT_SIZE = (206, 226)

# Client-relative points (below the menu bar for the setup and quiz windows).
SETUP_CUSTOM = (40, 280)
SETUP_COUNT = (129, 279)
SETUP_HIRAGANA = (218, 100)
SETUP_PLAQUE = (452, 163)
RESULTS_CLOSE = (112, 284)
ABOUT_PICTURE = (103, 50)    # the logo panel, away from the labels
SPLASH_PICTURE = (164, 50)   # the logo, away from the link
HELP_POINT = (400, 300)      # anywhere on the chart
MENU_FILE_X = 20
MENU_HELP_X = 57

# Client-relative areas (x, y, w, h, below the menu bar) whose pixels show that the program has taken an input.
COUNT_BOX = (109, 269, 41, 21)        # the custom count box: enabled by Custom, framed when focused, its digits
HIRAGANA_BOX = (208, 88, 121, 25)     # the Hiragana box, ticked or not
VERDICT_AREA = (285, 188, 130, 34)    # where the Correct and Mistake pictures show (both cover it)


def near(a, b, tol=TOLERANCE):
    return all(abs(p - q) <= tol for p, q in zip(a, b))


class App:
    """The running program and what the test knows about its windows and the setup window's controls."""

    def __init__(self, d, program, report):
        self.d = d
        self.program = program
        self.r = report
        self.proc = None
        self.splash = self.setup = None
        self.menu = 0
        self.custom = False
        self.count = None
        self.hiragana = False
        self.idle_verdict = None  # the verdict area's pixels while a question is up (the same in every quiz)

    # ---- life ----

    def launch(self):
        """Starts the program; returns (splash id, the moment just before the start, for the event log)."""
        self.stop()
        self.custom, self.count, self.hiragana = False, None, False
        self.setup = None
        started = self.d.events.now()
        self.proc = self.d.start_program(self.program)
        try:
            self.splash = self.d.wait_window(CAPTION, 20)
        except DesktopError as e:
            raise Failed(f"no splash window: {e}")
        return self.splash, started

    def wait_setup(self, timeout):
        win = self.d.wait_window(CAPTION, timeout, exclude=[self.splash])
        self.setup = win
        self.menu = self.d.client_geometry(win)[3] - 324
        return win

    def start(self):
        """The program up to its setup window, active; the splash activated by a click if the hand-over does not
        come."""
        splash, _ = self.launch()
        try:
            self.wait_setup(8)
        except DesktopError:
            self.d.click(splash, *SPLASH_PICTURE)
            self.d.activate(splash)
            self.wait_setup(8)
        self.d.focus(self.setup)
        return self.setup

    def stop(self):
        if self.proc is not None and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except Exception:
                self.proc.kill()
                self.proc.wait()
        self.proc = None

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    # ---- windows ----

    def kind(self, win):
        w, h = self.d.client_geometry(win)[2:]
        if (w, h) == SPLASH_SIZE:
            return "splash"
        if (w, h) == HELP_SIZE:
            return "help"
        if (w, h) == RESULTS_SIZE:
            return "results"
        if w == 482:
            return "setup"
        if w == 484:
            return "quiz"
        return f"unknown {w}x{h}"

    def visible(self):
        """{kind: [ids]} of the program's visible captioned windows."""
        out = {}
        for win in self.d.windows(CAPTION):
            try:
                out.setdefault(self.kind(win), []).append(win)
            except DesktopError:
                pass
        return out

    def describe_windows(self):
        """The program's top-level windows for a message: id, title as the X server holds it, map state."""
        if not self.running():
            return "program not running"
        found = self.d._run(["xdotool", "search", "--pid", str(self.proc.pid), "--name", "."], check=False)
        lines = []
        for win in (int(w) for w in found.stdout.split() if w.isdigit()):
            lines.append(f"{win:#x} {self.d.window_name(win)!r} {'viewable' if self.d.is_viewable(win) else 'hidden'}")
        return "; ".join(lines) or "none"

    def wait_kind(self, kind, timeout=8):
        def probe():
            found = self.visible().get(kind, [])
            return found[0] if len(found) == 1 else None
        try:
            return poll(f"the {kind} window", timeout, probe)
        except DesktopError as e:
            raise Failed(f"{e}; visible: {self.visible()}; the program's windows: {self.describe_windows()}")

    def wait_active(self, win, what):
        """Waits until the window is the active one, as the program or the window manager makes it when it shows."""
        try:
            self.d.wait_active(win)
        except DesktopError:
            raise Failed(f"the {what} window {win:#x} was not activated; the active window is "
                         f"{self.d.active_window():#x}")

    def outer_xy(self, win):
        return self.d.outer_geometry(win)[:2]

    def settled_xy(self, win, expected, timeout=1.0):
        """The window's outer top-left, read until it matches expected or timeout seconds have passed."""
        deadline = time.monotonic() + timeout
        while True:
            xy = self.outer_xy(win)
            if near(xy, expected) or time.monotonic() >= deadline:
                return xy
            time.sleep(0.05)

    def steady_xy(self, win):
        """The window's outer top-left once two readings a tenth of a second apart agree (the window manager has
        finished placing it)."""
        last = [None]

        def probe():
            xy = self.outer_xy(win)
            same, last[0] = xy == last[0], xy
            return xy if same else None
        return poll(f"window {win:#x} to stand still", 3, probe, interval=0.1)

    def check_at(self, name, win, expected):
        """The window's outer top-left must reach expected within a second. When it does not, where it stands
        two seconds later is reported beside it (a place corrected that late was still seen wrong)."""
        xy = self.settled_xy(win, expected)
        measured = xy
        if not near(xy, expected):
            time.sleep(2.0)
            later = self.outer_xy(win) if self.d.is_viewable(win) else "hidden"
            measured = f"{xy} (2 s later {later})"
        return self.r.check(name, near(xy, expected), measured, tuple(expected))

    def check_mapped_in_place(self, name, win, t0):
        """The window came out where it stays: from its map (the last since t0) on, it was not moved, so it never
        jumps under a learner's pointer. Measured on the top-level window that holds it (its frame)."""
        frame, holder = self.d.toplevel_and_holder(win)
        moves = self.d.events.moves_after_map(frame, t0, holder=holder if holder != frame else None)
        if moves is None:
            return self.r.check(name, False, f"no map of {frame:#x} seen", "mapped once, then not moved")
        if moves:
            # What the frame went through, for a move nobody can reproduce at will.
            trail = ", ".join(f"{e.kind}{' ' + str(e.xy) if e.xy else ''} at +{e.t - t0:.3f} s"
                              for e in self.d.events.since(t0) if e.window == frame)
            return self.r.check(name, False, f"moved to {moves} after it was mapped ({trail})",
                                "not moved after it was mapped")
        return self.r.check(name, True, "not moved", "not moved after it was mapped")

    def centred(self, win):
        sw, sh = self.d.screen_size()
        _, _, w, h = self.d.outer_geometry(win)
        return (max(0, (sw - w) // 2), max(0, (sh - h) // 2))

    # ---- pixels ----

    def area(self, win, area, menu):
        x, y, w, h = area
        return self.d.x.pixels(win, x, y + menu, w, h)

    def wait_area(self, what, win, area, menu, changed_from=None, equal_to=None, timeout=5):
        """Waits until the pixels of the area differ from changed_from (or equal equal_to); returns them."""
        def probe():
            now = self.area(win, area, menu)
            if now is None:
                return None
            if changed_from is not None and now == changed_from:
                return None
            if equal_to is not None and now != equal_to:
                return None
            return now
        try:
            return poll(what, timeout, probe, interval=0.02)
        except DesktopError as e:
            raise Failed(str(e))

    # ---- input ----

    def click_setup(self, x, y, shows=None, what=None):
        """A click on the setup window; with shows (an area), waits until the click has changed its pixels, so
        that the program has taken the click before anything else is sent."""
        before = self.area(self.setup, shows, self.menu) if shows else None
        self.d.click(self.setup, x, y + self.menu)
        if shows:
            self.wait_area(what, self.setup, shows, self.menu, changed_from=before)

    def choose(self, count):
        """Custom with the count and Hiragana ticked, by clicks (and the count typed)."""
        self.d.focus(self.setup)
        if not self.custom:
            self.click_setup(*SETUP_CUSTOM, shows=COUNT_BOX, what="the custom count box enabled by a click on Custom")
            self.custom = True
        if self.count != count:
            # Keys sent before the program has taken the click on the box would go to the control focused before.
            self.click_setup(*SETUP_COUNT, shows=COUNT_BOX, what="the custom count box focused by a click")
            before = self.area(self.setup, COUNT_BOX, self.menu)
            self.d.key("ctrl+a", win=self.setup)
            self.d.type(str(count))
            self.wait_area(f"the custom count box showing {count}", self.setup, COUNT_BOX, self.menu,
                           changed_from=before)
            self.count = count
        if not self.hiragana:
            self.click_setup(*SETUP_HIRAGANA, shows=HIRAGANA_BOX, what="Hiragana ticked by a click")
            self.hiragana = True

    def start_quiz(self):
        """A click on the start plaque; returns the quiz window once it is active with its first question up."""
        self.click_setup(*SETUP_PLAQUE)
        quiz = self.wait_kind("quiz")
        self.question_up(quiz)
        return quiz

    def quiz_menu_height(self, quiz):
        return self.d.client_geometry(quiz)[3] - 320

    def question_up(self, quiz):
        """Waits until the quiz window is active with a question up (no verdict shown)."""
        if self.d.wm_supports("_NET_ACTIVE_WINDOW"):
            self.wait_active(quiz, "quiz")
        else:
            self.d.focus(quiz)
        menu = self.quiz_menu_height(quiz)
        if self.idle_verdict is not None:
            self.wait_area("a question up in the quiz window", quiz, VERDICT_AREA, menu, equal_to=self.idle_verdict)
            return
        # The first quiz of the run: the verdict area as it is drawn while a question is up (the panel's colour),
        # once it stands still (two readings a tenth of a second apart agree) and is drawn (not the black of a
        # window not yet painted).
        last = [None]

        def drawn():
            now = self.area(quiz, VERDICT_AREA, menu)
            same, last[0] = now == last[0], now
            return now if same and now is not None and any(now[i:i + 3] != b"\0\0\0" for i in range(0, len(now), 4)) \
                else None
        try:
            self.idle_verdict = poll("the quiz window drawn", 5, drawn, interval=0.1)
        except DesktopError as e:
            raise Failed(str(e))

    def check_answer(self, quiz, letter="x"):
        """Types a letter into the answer box and presses Enter (Check); returns once the verdict is shown."""
        self.d.focus(quiz)
        self.d.type(letter)
        self.d.key("Return", win=quiz)
        self.wait_area("a verdict shown", quiz, VERDICT_AREA, self.quiz_menu_height(quiz),
                       changed_from=self.idle_verdict)

    def next_question(self, quiz, last=False):
        """Enter on NEXT (which has the focus after a verdict); unless it was the last question, returns once the
        next question is up."""
        self.d.key("Return", win=quiz)
        if not last:
            self.wait_area("the next question up", quiz, VERDICT_AREA, self.quiz_menu_height(quiz),
                           equal_to=self.idle_verdict)

    def answer(self, quiz, last=False):
        """One question from the keyboard: a letter, Enter (check), Enter (NEXT)."""
        self.check_answer(quiz)
        self.next_question(quiz, last)

    def menu_item(self, win, menu_x, downs, menu_height=None):
        """Opens a menu of the menu bar with a click and, once it is open, picks its item number `downs`
        (1 = first) by keys; returns once the menu has closed on the choice."""
        m = self.menu if menu_height is None else menu_height
        pid = self.proc.pid

        def popup(e):
            return e.kind == "map" and e.override_redirect and self.d.x.window_property(e.window,
                                                                                      "_NET_WM_PID") == pid
        for attempt in (1, 2):
            self.d.focus(win)
            opened = self.d.events.now()
            self.d.click(win, menu_x, m // 2)
            try:
                menu = self.d.events.wait("the menu to open", 5, popup, opened).window
            except DesktopError as e:
                if attempt == 2:
                    raise Failed(str(e))
                # Once in many loaded runs with no window manager, after one was killed, a click on the menu bar
                # opened nothing; a learner clicks again.
                self.r.note(f"a click on the menu bar of window {win:#x} opened no menu within 5 s; clicking again")
                continue
            if self.d.active_window() != win:
                raise Failed(f"the menu of window {win:#x} opened, but the active window is now "
                             f"{self.d.active_window():#x}: its keys would go there")
            chose = self.d.events.now()
            self.d.key(*(["Down"] * downs), "Return")

            def gone(e):
                return e.kind in ("unmap", "destroy") and e.window == menu
            try:
                self.d.events.wait("the menu to close on the choice", 5, gone, chose)
                return
            except DesktopError as e:
                closed_early = any(gone(e) for e in self.d.events.since(opened) if e.t < chose)
                if attempt == 2 or not (closed_early or self.d.is_viewable(menu)):
                    raise Failed(str(e))
                # Once in many runs, with no window manager, the menu had not taken the keyboard yet when the
                # keys came (they went to the window beneath), or it closed before them; a learner opens it again.
                self.r.note(f"the menu of window {win:#x} {'closed before' if closed_early else 'did not take'} "
                            "the keys choosing its item; opening it again")
                if self.d.is_viewable(menu):
                    self.d.key("Escape")
                    try:
                        self.d.wait_gone(menu, 3)
                    except DesktopError:
                        raise Failed(str(e)) from None

    def confirm_quit(self):
        """Answers the Confirm box of File > Quit with Yes (Enter on its default button); returns the program's
        exit status, or what happened instead. Failed when no Confirm box comes."""
        try:
            box = self.d.wait_window(CONFIRM, 6)
        except DesktopError as e:
            raise Failed(str(e))
        self.d.key("Return", win=box)
        try:
            return poll("the program to end", 8, lambda: self.proc.poll())
        except DesktopError:
            return "still running 8 s after Yes"

    def answer_box(self, regex, key):
        """Waits for a message box, gives it the focus and presses key; returns once the box is gone."""
        try:
            box = self.d.wait_window(regex, 6)
        except DesktopError as e:
            raise Failed(str(e))
        self.d.key(key, win=box)
        self.d.wait_gone(box, 5)
        return box

    def open_overlay(self, opener, which, menu_height=None, timeout=6):
        """Help > About... (which="about") or Help > Help... (which="help") from the opener's menu."""
        self.menu_item(opener, MENU_HELP_X, 1 if which == "about" else 2, menu_height)
        if which == "about":
            try:
                return self.d.wait_window(ABOUT, timeout)
            except DesktopError as e:
                raise Failed(str(e))
        return self.wait_kind("help", timeout)

    def close_overlay(self, win, which):
        self.d.click(win, *(ABOUT_PICTURE if which == "about" else HELP_POINT))
        self.d.wait_gone(win, 5)

    def drag_title(self, win, dx, dy, tolerance=2):
        """Moves a framed window by dragging its title bar, as a learner would; returns its new outer top-left,
        which must be within tolerance pixels of where the drag took it."""
        extents = self.d.frame_extents(win) or (0, 0, 20, 0)
        top = extents[2]
        before = self.outer_xy(win)
        wanted = (before[0] + dx, before[1] + dy)
        for attempt in (1, 2):
            self.d.drag(win, 150, -max(top // 2, 5), dx, dy)
            after = self.settled_xy(win, wanted, timeout=3)
            if near(after, wanted, tolerance):
                return after
            if after != before or attempt == 2:
                break
            # Now and then mutter lets a press on a title bar go without moving the window; a learner drags again.
            self.r.note(f"the window manager did not move window {win:#x} on a drag of its title bar; dragging again")
        raise Failed(f"dragging the title bar moved the window from {before} to {after}, not by {dx},{dy}")


def check_title(r, d, kind, win):
    """The title the window manager shows for the window is the program's caption, with no suffix such as " <2>"
    (which a window manager adds while another window of the same name is up). Checked where the window manager
    sets _NET_WM_VISIBLE_NAME; it is given a second to settle."""
    if not d.wm_supports("_NET_WM_VISIBLE_NAME"):
        return
    try:
        poll(f"the {kind} window's title", 1.0, lambda: True if d.shown_title(win) == TITLE else None)
        ok = True
    except DesktopError:
        ok = False
    r.check(f"{kind} window's title as the window manager shows it (_NET_WM_VISIBLE_NAME)", ok,
            repr(d.shown_title(win)), repr(TITLE))


# ---- scenarios ----------------------------------------------------------------------------------------------

def check_one_shown_throughout(r, d, splash_tops, setup, started, label="hand-over"):
    """The setup window mapped before the splash is unmapped, so that one of the two is seen at every moment of the
    hand-over. The map state of both is followed in the event log, in the order the X server reported it: the
    splash goes with the first unmap of it or of the window that holds it (the program's own word to the window
    manager, on the root, comes right after it unmaps the splash); the setup window comes with the map of its
    frame, or of itself where it has none."""
    setup_tops = {setup, d.toplevel_ancestor(setup)}
    events = d.events.since(started)
    gone = next((e for e in events if e.kind in ("unmap", "destroy") and e.window in splash_tops), None)
    shown = next((e for e in events if e.kind == "map" and e.window in setup_tops), None)
    if gone is None or shown is None:
        detail = f"splash unmapped: {gone is not None}, setup mapped: {shown is not None}"
    else:
        first = "setup mapped" if events.index(shown) < events.index(gone) else "splash unmapped"
        detail = (f"{first} first: the setup window mapped at {shown.t - started:.3f} s, the splash unmapped at "
                  f"{gone.t - started:.3f} s")
    r.check(f"{label}: the setup window mapped before the splash is unmapped (one of them seen at every moment)",
            gone is not None and shown is not None and events.index(shown) < events.index(gone), detail,
            "setup mapped first")


def scenario_handover(app, r, d, activation_expected):
    """(a) splash, then the setup window five seconds after the splash's first activation (after its first showing
    where it is never activated), the splash gone once the setup window is mapped. Without a window manager
    another program holds the focus and nothing activates the splash: the hand-over must come all the same. Under
    weston another program holds the focus too, and weston activates the splash over it.

    Both moments are taken from the event log as the X server reported them: the splash's activation (the window
    manager giving it the focus or setting _NET_ACTIVE_WINDOW to it, whichever comes first) or its showing, and the setup window's showing (the map of its frame,
    which is when it can first be seen), not the moments a poll happened to notice them. On a loaded machine the
    program may be kept waiting for a CPU when its timer fires: that wait (its threads' run-queue delay between the
    countdown and the moment it hid the splash, from /proc) is reported, and only the rest counts against the upper
    bound; the lower bound holds for the time as measured."""
    holder = None
    if not activation_expected:
        holder = d.start_focus_holder()
        d.focus(holder)
        d.move_pointer(5, 1000)
    splash, started = app.launch()
    r.check("splash is 328x176", d.client_geometry(splash)[2:] == SPLASH_SIZE, d.client_geometry(splash)[2:],
            SPLASH_SIZE)
    r.check("splash asks for no frame (Motif hints: decorations 0)", splash_decorations(d, splash) == 0,
            splash_decorations(d, splash), 0)
    # The icon may come a size at a time, all of it long before the hand-over.
    icon_sizes = wait_icon_sides(d, splash, 3.0)
    r.check("the splash's icon in every size (_NET_WM_ICON)", icon_sizes == list(ICON_SIDES), icon_sizes,
            list(ICON_SIDES))
    splash_shown = d.first_shown(splash, started)
    # Whatever holds the splash now (framed by now, where a window manager frames it), and the splash itself.
    splash_tops = {splash, d.toplevel_ancestor(splash)}
    pid = app.proc.pid
    # The countdown: from the splash's activation, or, where none comes within two seconds, its showing. The
    # program only waits for its timer then, so its CPU wait so far is read at once.
    try:
        d.events.wait("the splash activated", 2, lambda e: e.kind in ACTIVATION and e.window == splash, started)
    except DesktopError:
        pass
    counting = cpu_wait(pid)
    # The program hides the splash right after it has asked for the setup window.
    try:
        hidden = d.events.wait("the program to hide the splash", 12,
                               lambda e: e.kind == "unmap" and e.window == splash, started).t
        handed = cpu_wait(pid)
    except DesktopError:
        hidden = handed = None
    try:
        setup = app.wait_setup(5 if hidden is not None else 1)
    except DesktopError:
        setup = None
    if setup is None:
        r.check("hand-over", False, "no setup window within 12 s", "setup window 5 s after the splash")
        # Go on with the rest as a learner would: a click on the splash activates it.
        d.click(splash, *SPLASH_PICTURE)
        d.activate(splash)
        app.wait_setup(9)
        r.note("setup window came after the splash was clicked and activated")
    else:
        setup_shown = d.first_shown(setup, started)
        activations = [e for e in d.events.since(started) if e.kind in ACTIVATION
                       and e.window == splash and (setup_shown is None or e.t <= setup_shown)]
        if activations:
            label, since = "hand-over (splash activated)", activations[0].t
            origin = f"the splash's first activation ({activations[0].kind})"
        else:
            label, since, origin = ("hand-over without an activation of the splash", splash_shown,
                                    "the splash's showing")
        if since is None or setup_shown is None:
            r.check(label + ": setup shown after", False,
                    f"no map seen in the event log (splash {splash_shown}, setup {setup_shown})",
                    f"{HANDOVER[0]} to {HANDOVER[1]} s")
        else:
            waited = setup_shown - since
            starved = handed - counting if handed is not None and counting is not None else 0.0
            detail = f"{waited:.3f} s from {origin}"
            if hidden is not None:
                detail += f"; the program hid the splash at {hidden - since:.3f} s"
            if starved >= 0.001:
                detail += f", after waiting {starved:.3f} s for a CPU: {waited - starved:.3f} s its own"
            # Where the only sign of activation seen is weston naming the splash the active window, with no focus
            # given (seen once, some time after the splash's showing), the program may not have been activated by
            # it and counted from the showing instead: the lower bound then counts from the showing.
            lower_ok = HANDOVER[0] <= waited
            if not lower_ok and splash_shown is not None and all(e.kind == "active" for e in activations):
                detail += f"; {setup_shown - splash_shown:.3f} s from the splash's showing"
                lower_ok = HANDOVER[0] <= setup_shown - splash_shown
            r.check(label + ": setup shown after", lower_ok and waited - starved <= HANDOVER[1],
                    detail, f"{HANDOVER[0]} to {HANDOVER[1]} s")
    try:
        d.wait_gone(splash, 2)
    except DesktopError:
        pass
    r.check("splash hidden after the hand-over", not d.is_viewable(splash),
            "visible" if d.is_viewable(splash) else "hidden", "hidden")
    if setup is not None:
        check_one_shown_throughout(r, d, splash_tops, setup, started)
    check_title(r, d, "setup", app.setup)
    # The first framed window the program shows: placed by the frame it will get, which no other window of the
    # program has shown yet (KWin tells it only once a window is framed).
    if setup is not None and d.wm in FRAMED + ("none",):
        app.steady_xy(setup)
        app.check_mapped_in_place("setup mapped where it stays at its first showing, not moved after", setup,
                                  started)
    elif setup is not None:
        frame = d.toplevel_ancestor(setup)
        app.steady_xy(setup)
        r.note(f"{d.wm}: the setup window's first showing moved to {d.events.moves_after_map(frame, started)} after "
               f"it was mapped")
    d.focus(app.setup)


def icon_sides(d, win):
    """The sides of the square icons in the window's _NET_WM_ICON (width, height, then the pixels, for each), in
    the order given; None where it has none."""
    sides = sum(2 + side * side for side in ICON_SIDES)
    value = d.x.property(win, "_NET_WM_ICON", sides + 1)
    if value is None:
        return None
    size = ctypes.sizeof(ctypes.c_long)
    items = [int.from_bytes(value[1][i:i + size], sys.byteorder) for i in range(0, len(value[1]), size)]
    found, at = [], 0
    while at + 1 < len(items):
        width, height = items[at], items[at + 1]
        found.append(width if width == height else (width, height))
        at += 2 + width * height
    return found


def wait_icon_sides(d, win, timeout):
    """The window's icon sizes, sorted, once they are all of ICON_SIDES, or as they are when timeout seconds have
    passed."""
    deadline = time.monotonic() + timeout
    while True:
        sides = sorted(icon_sides(d, win) or [], key=lambda side: side if isinstance(side, int) else side[0])
        if sides == list(ICON_SIDES) or time.monotonic() >= deadline:
            return sides
        time.sleep(0.05)


def splash_decorations(d, win):
    """The decorations field of the window's _MOTIF_WM_HINTS (0: no frame at all), None where it sets none."""
    value = d.x.property(win, "_MOTIF_WM_HINTS")
    if value is None:
        return None
    fmt, raw = value
    size = ctypes.sizeof(ctypes.c_long)
    fields = [int.from_bytes(raw[i:i + size], sys.byteorder) for i in range(0, len(raw), size)]
    # flags, functions, decorations, ...; the decorations count only where the flags say so.
    return fields[2] if len(fields) > 2 and fields[0] & 2 else None


def scenario_quit_yes(app, r, d):
    """The learner's way out: File > Quit on the setup window, answered Yes (Enter on the default button); the
    program ends with exit status 0."""
    app.menu_item(app.setup, MENU_FILE_X, 1)
    code = app.confirm_quit()
    r.check("File > Quit, Yes: the program ends with status 0", code == 0, code, 0)


def cpu_wait(pid):
    """Seconds the program's threads have spent ready to run but waiting for a CPU (the run-queue delay in
    /proc/PID/task/*/schedstat), or None where the kernel does not say."""
    total = 0
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[1])
    except (OSError, IndexError, ValueError):
        return None
    return total / 1e9


def scenario_first_placements(app, r, d):
    """(c) setup centred at its first showing; the "Can't Start" box (nothing chosen yet) centred by its outer
    frame; the Confirm box of File > Quit centred, and No keeps the program running."""
    setup = app.setup
    app.check_at("setup centred at its first showing", setup, app.centred(setup))
    app.click_setup(*SETUP_PLAQUE)
    try:
        box = d.wait_window(PLAIN_BOX, 6)
    except DesktopError as e:
        raise Failed(str(e))
    name = d.window_name(box)
    box_xy = app.settled_xy(box, app.centred(box))
    r.check("\"Can't Start\" box centred on the screen", near(box_xy, app.centred(box)), box_xy, app.centred(box))
    d.key("Return", win=box)
    d.wait_gone(box, 5)
    r.check("\"Can't Start\" box caption", name == "Sorami [Hiragana and Katakana]", repr(name),
            "'Sorami [Hiragana and Katakana]'")
    app.menu_item(setup, MENU_FILE_X, 1)
    try:
        confirm = d.wait_window(CONFIRM, 6)
    except DesktopError as e:
        raise Failed(str(e))
    confirm_xy = app.settled_xy(confirm, app.centred(confirm))
    r.check("Confirm box (File > Quit) centred on the screen", near(confirm_xy, app.centred(confirm)), confirm_xy,
            app.centred(confirm))
    d.key("Escape", win=confirm)
    d.wait_gone(confirm, 5)
    # The program is still there when the setup window answers again: its Help menu opens the help window.
    try:
        help_win = app.open_overlay(setup, "help", timeout=4)
        app.close_overlay(help_win, "help")
        answered = "its Help menu opened the help window"
    except (Failed, DesktopError) as e:
        answered = f"its Help menu opened nothing ({e})"
    ok = app.running() and d.is_viewable(setup) and answered.startswith("its Help menu opened the")
    r.check("File > Quit answered No: program still running, setup shown and taking input", ok,
            f"running={app.running()} setup={d.is_viewable(setup)}, {answered}",
            "running=True setup=True, its Help menu opened the help window")


def scenario_keyboard_quiz(app, r, d):
    """(b) Custom 3 + Hiragana with clicks, a click on the start plaque, then type/Enter/Enter for every
    question; Enter on the results brings the setup window back. The quiz and results windows show the program's
    caption as their title, with nothing added by the window manager."""
    app.choose(3)
    quiz = app.start_quiz()
    check_title(r, d, "quiz", quiz)
    for n in range(3):
        app.answer(quiz, last=n == 2)
    try:
        results = app.wait_kind("results", 6)
    except Failed as e:
        r.check("keyboard-only quiz of 3 reaches the results", False, str(e), "the results window")
        raise
    r.check("keyboard-only quiz of 3 reaches the results", True, f"results window {results}", "the results window")
    check_title(r, d, "results", results)
    d.key("Return", win=results)
    try:
        setup = app.wait_kind("setup", 6)
        d.wait_gone(results, 3)
        r.check("Enter on the results: setup back, results gone", setup == app.setup,
                f"setup {setup}, results gone", f"setup {app.setup}, results gone")
    except (Failed, DesktopError) as e:
        r.check("Enter on the results: setup back, results gone", False, str(e), "setup window back")
        raise


def scenario_placement_rounds(app, r, d, rounds):
    """(c) quiz at setup's place at every start; results at the quiz window's place (also after the quiz was
    dragged); setup back at its place from before the quiz; after Main Menu, setup at the quiz window's place."""
    app.choose(2)
    for n in range(1, rounds + 1):
        setup = app.setup
        setup_xy = app.steady_xy(setup)
        started_from = d.events.now()
        quiz = app.start_quiz()
        app.check_at(f"round {n}: quiz at setup's outer top-left", quiz, setup_xy)
        app.check_mapped_in_place(f"round {n}: quiz mapped at that place, not moved after", quiz, started_from)
        if n >= 2:
            quiz_xy = app.drag_title(quiz, 40 * (1 if n % 2 else -1), -30)
            r.note(f"round {n}: quiz dragged to {quiz_xy}")
        app.answer(quiz)
        quiz_xy = app.outer_xy(quiz)
        if n == rounds:
            # Back through File > Main Menu, Yes: setup takes the quiz window's place.
            app.menu_item(quiz, MENU_FILE_X, 1, app.quiz_menu_height(quiz))
            back_from = d.events.now()
            app.answer_box(CONFIRM, "Return")
            back = app.wait_kind("setup")
            app.check_at(f"round {n}: after Main Menu (Yes) setup at the quiz window's place", back, quiz_xy)
            app.check_mapped_in_place(f"round {n}: setup mapped at that place, not moved after", back, back_from)
            continue
        shown_from = d.events.now()
        app.answer(quiz, last=True)
        results = app.wait_kind("results")
        app.check_at(f"round {n}: results at the quiz window's outer top-left", results, quiz_xy)
        app.check_mapped_in_place(f"round {n}: results mapped at that place, not moved after", results, shown_from)
        back_from = d.events.now()
        d.key("Return", win=results)
        back = app.wait_kind("setup")
        app.check_at(f"round {n}: setup back where it was when the quiz began", back, setup_xy)
        app.check_mapped_in_place(f"round {n}: setup mapped back there, not moved after", back, back_from)


def scenario_overlay_placements(app, r, d):
    """(c) help centred at its first showing and reopened where the learner left it; about at the opener's
    outer top-left + (150, 80), opened from the setup window and from the quiz window."""
    setup = app.setup
    opened = d.events.now()
    help_win = app.open_overlay(setup, "help")
    app.check_at("help centred on the screen at its first showing", help_win, app.centred(help_win))
    app.check_mapped_in_place("help mapped there at its first showing, not moved after", help_win, opened)
    moved = app.drag_title(help_win, 70, 45)
    app.close_overlay(help_win, "help")
    opened = d.events.now()
    help_win = app.open_overlay(setup, "help")
    app.check_at("help reopened where the learner left it", help_win, moved)
    app.check_mapped_in_place("help mapped there when reopened, not moved after", help_win, opened)
    app.close_overlay(help_win, "help")

    setup_xy = app.outer_xy(setup)
    opened = d.events.now()
    about = app.open_overlay(setup, "about")
    app.check_at("about from setup at setup's outer top-left + (150, 80)", about,
                 (setup_xy[0] + 150, setup_xy[1] + 80))
    app.check_mapped_in_place("about from setup mapped there, not moved after", about, opened)
    app.close_overlay(about, "about")

    app.choose(1)
    quiz = app.start_quiz()
    quiz_xy = app.drag_title(quiz, -60, 40)
    opened = d.events.now()
    about = app.open_overlay(quiz, "about", app.quiz_menu_height(quiz))
    app.check_at("about from quiz at quiz's outer top-left + (150, 80)", about, (quiz_xy[0] + 150, quiz_xy[1] + 80))
    app.check_mapped_in_place("about from quiz mapped there, not moved after", about, opened)
    app.close_overlay(about, "about")
    app.answer(quiz, last=True)
    results = app.wait_kind("results")
    d.key("Return", win=results)
    app.wait_kind("setup")


def takes_input_again(app, r, d, name, beneath, menu_height=None):
    """Proves the window beneath takes input: its Help menu opens the help window, which is then closed."""
    try:
        help_win = app.open_overlay(beneath, "help", menu_height, timeout=4)
    except Failed as e:
        return r.check(name, False, f"its menu opened nothing ({e})", "its Help menu opens the help window")
    app.close_overlay(help_win, "help")
    return r.check(name, True, "its Help menu opened the help window", "its Help menu opens the help window")


def scenario_quick_overlay_closings(app, r, d, which, repeats):
    """(d) help or about closed by an instant click while another X client holds the focus: the overlay goes,
    the setup window beneath stays visible and takes input again (its menu opens the next overlay)."""
    holder = d.start_focus_holder()
    setup = app.setup
    for n in range(1, repeats + 1):
        try:
            overlay = app.open_overlay(setup, which, timeout=4)
        except Failed as e:
            r.check(f"{which} #{n - 1}: setup takes input again", False, f"its menu opened nothing ({e})",
                    f"its Help menu opens the {which} window")
            raise Failed(f"stopped after quick closing #{n - 1} of {which}")
        if n > 1:
            r.check(f"{which} #{n - 1}: setup takes input again", True, f"its Help menu opened the {which} window",
                    f"its Help menu opens the {which} window")
        # The overlay is activated when it shows (and locks the setup window then); then another program takes
        # the focus, and the click comes while the overlay is inactive.
        app.wait_active(overlay, which)
        d.focus(holder)
        d.click(overlay, *(ABOUT_PICTURE if which == "about" else HELP_POINT))
        try:
            d.wait_gone(overlay, 3)
        except DesktopError:
            pass
        ok = r.check(f"{which} #{n}: instant click on the inactive {which} closes it", not d.is_viewable(overlay),
                     "still shown" if d.is_viewable(overlay) else "gone", "gone")
        ok = r.check(f"{which} #{n}: setup visible beneath", d.is_viewable(setup),
                     "visible" if d.is_viewable(setup) else "hidden", "visible") and ok
        if not ok:
            raise Failed(f"stopped after quick closing #{n} of {which}")
    takes_input_again(app, r, d, f"{which} #{repeats}: setup takes input again", setup)


def scenario_quick_results_closings(app, r, d, repeats):
    """(d) the results window closed by an instant click on Close while another X client holds the focus: the
    results go, the setup window comes back and stays for the next second, and a new quiz starts from it."""
    holder = d.start_focus_holder()
    setup = app.setup
    app.choose(1)
    for n in range(1, repeats + 1):
        quiz = app.start_quiz()
        if n > 1:
            r.check(f"results #{n - 1}: setup takes input again (a new quiz starts)", True, "quiz window",
                    "quiz window")
        app.answer(quiz, last=True)
        results = app.wait_kind("results")
        # The results window is activated when it shows (it takes the quiz window's place then, and the quiz window
        # goes); then another program takes the focus, and the click comes while the results are inactive.
        app.wait_active(results, "results")
        d.wait_gone(quiz, 3)
        d.focus(holder)
        d.click(results, *RESULTS_CLOSE)
        try:
            d.wait_gone(results, 3)
        except DesktopError:
            pass
        r.check(f"results #{n}: instant click on Close of the inactive results closes it",
                not d.is_viewable(results), "still shown" if d.is_viewable(results) else "gone", "gone")
        # Nothing may vanish over the next second: the setup window comes and stays.
        lost = None
        try:
            app.wait_kind("setup", 3)
            deadline = time.monotonic() + 1.0
            while time.monotonic() < deadline:
                if not d.is_viewable(setup):
                    lost = f"setup hidden again {1.0 - (deadline - time.monotonic()):.2f} s later"
                    break
                time.sleep(0.05)
        except Failed:
            lost = "setup not shown"
        quiz_shown = d.is_viewable(quiz)
        ok = r.check(f"results #{n}: setup shown and still there a second later", lost is None and not quiz_shown,
                     lost or ("quiz visible too" if quiz_shown else "setup stays, nothing else"),
                     "setup stays visible")
        if not ok:
            raise Failed(f"stopped after quick closing #{n} of results")
    try:
        quiz = app.start_quiz()
    except Failed as e:
        r.check(f"results #{repeats}: setup takes input again (a new quiz starts)", False, str(e), "quiz window")
        raise
    r.check(f"results #{repeats}: setup takes input again (a new quiz starts)", True, "quiz window", "quiz window")
    app.answer(quiz, last=True)
    results = app.wait_kind("results")
    d.key("Return", win=results)
    app.wait_kind("setup")


def scenario_main_menu_during_verdict(app, r, d, rounds):
    """(e) File > Main Menu answered Yes while a verdict is shown (setup then at the quiz window's place), then a
    new Custom 1 quiz must be playable with the keys alone (the focus in the answer box, not on Check)."""
    app.choose(1)
    for n in range(1, rounds + 1):
        quiz = app.start_quiz()
        app.check_answer(quiz)   # the verdict is up, NEXT has the focus
        quiz_xy = app.outer_xy(quiz)
        app.menu_item(quiz, MENU_FILE_X, 1, app.quiz_menu_height(quiz))
        app.answer_box(CONFIRM, "Return")
        setup = app.wait_kind("setup")
        app.check_at(f"round {n}: after Main Menu (Yes) during a verdict, setup at the quiz window's place", setup,
                     quiz_xy)
        quiz = app.start_quiz()
        name = f"round {n}: after Main Menu during a verdict, keys alone reach the results"
        try:
            app.answer(quiz, last=True)
            results = app.wait_kind("results", 4)
            r.check(name, True, "results window", "results window")
        except Failed as e:
            r.check(name, False, f"no results ({e}); visible {app.visible()}", "results window")
            raise
        d.key("Return", win=results)
        app.wait_kind("setup")


def alt_f4_to_locked(app, d, locked, overlay):
    """Sends Alt+F4 to the locked window: the window manager's close command for its active window, with the locked
    window active. The program hands the activation of a locked window on to the overlay that locks it, at once, so
    a key sent after the locked window's activation would mostly reach the overlay (and close it, as it should). The
    program is therefore held (SIGSTOP) while the window manager activates the locked window and takes the key, and
    let go after: the X server hands the window manager the key before any request the program makes once it runs
    again, so the close goes to the locked window, and the program meets the activation and the close in the order
    a busy program would. KWin alone hears its shortcuts through another program (kglobalaccel5, over D-Bus), so it
    may act on the key only once the program runs again and has moved the activation on: there a window that goes
    after the active window changed is not held against the program.

    Returns (outcome, None) with outcome (running, locked viewable, overlay viewable), or (None, why not judged)."""
    frames = frames_of(d, locked, overlay)
    pid = app.proc.pid
    os.kill(pid, signal.SIGSTOP)
    try:
        asked = d.events.now()
        d._run(["xdotool", "windowactivate", str(locked)], check=False)
        try:
            d.events.wait("the locked window activated", 3, lambda e: e.kind == "active" and e.window == locked,
                          asked)
        except DesktopError:
            return None, (f"the window manager does not make the locked window active (the active window is "
                          f"{d.active_window():#x})")
        if d.active_window() != locked:
            return None, f"the window manager moved the activation on to {d.active_window():#x} by itself"
        sent = d.events.now()
        d.key("alt+F4")
    finally:
        os.kill(pid, signal.SIGCONT)
    state, went = close_outcome(app, d, locked, overlay, frames, sent)
    if d.wm in SHORTCUTS_ELSEWHERE and went is not None and d.events.active_changes(sent, went):
        return None, (f"{d.wm} acted on the key ({state}) after the activation had moved on from the locked window: "
                      "where it went cannot be told")
    return state, None


def frames_of(d, *windows):
    """The windows and the frames the window manager put them in (what the event log names when they go)."""
    return set(windows) | {d.toplevel_ancestor(w) for w in windows}


def close_outcome(app, d, locked, overlay, frames, sent):
    """(running, locked viewable, overlay viewable) once the close command sent at `sent` has had its effect, and
    the moment the first of the windows went (None when none did). A close that is carried out ends the program or
    hides a window, which the event log shows as soon as it happens; a refused close changes nothing, so a second
    without any such change is taken as the refusal."""
    went = None
    try:
        went = d.events.wait("a window of the program to go", 1.0,
                             lambda e: e.kind in ("unmap", "destroy") and e.window in frames, sent).t
        # Something went: let the program finish what it does (it may be ending).
        try:
            poll("the program to end", 2, lambda: True if not app.running() else None)
        except DesktopError:
            pass
    except DesktopError:
        pass
    return (app.running(), d.is_viewable(locked), d.is_viewable(overlay)), went


def back_to_setup(app, d, overlay, which, quiz):
    """Closes the overlay (unless it has gone already) and, when it was over the quiz window, finishes the quiz:
    the setup window is back."""
    if d.is_viewable(overlay):
        d.focus(overlay)
        # After a click on the window it locks, mutter now and then raises that window once more a moment after
        # the program brought the overlay back in front, and the program brings it back again; the overlay is
        # closed once it is in front (the checks before this one say whether it comes back).
        locked = quiz if quiz is not None else app.setup

        def overlay_on_top():
            order = d.stacking()
            return True if (overlay in order and (locked not in order or order.index(overlay) > order.index(locked))
                            and d.is_viewable(overlay)) else None
        try:
            poll("the overlay in front", 3, overlay_on_top)
        except DesktopError:
            pass
        app.close_overlay(overlay, which)
    if quiz is not None:
        app.answer(quiz, last=True)
        results = app.wait_kind("results", 4)
        d.key("Return", win=results)
        app.wait_kind("setup")


def scenario_close_locked(app, r, d):
    """(f) the window manager's close command to a locked setup or quiz window (wmctrl -c; Alt+F4 with the
    locked window active) is refused: the program runs on, the locked window and the overlay stay; closing the
    overlay unlocks."""
    for method in ("wmctrl -c", "Alt+F4"):
        for base in ("setup", "quiz"):
            for which in ("help", "about"):
                name = f"{method} to the {base} window locked by {which}"
                if not app.running() or app.setup is None or not d.is_viewable(app.setup):
                    app.start()
                quiz = None
                if base == "quiz":
                    app.choose(1)
                    quiz = app.start_quiz()
                    locked, menu_height = quiz, app.quiz_menu_height(quiz)
                else:
                    locked, menu_height = app.setup, None
                overlay = app.open_overlay(locked, which, menu_height)
                # The overlay locks the windows beneath when it is activated.
                app.wait_active(overlay, which)
                if method == "wmctrl -c":
                    frames = frames_of(d, locked, overlay)
                    sent = d.events.now()
                    d.close_request(locked)
                    state, _ = close_outcome(app, d, locked, overlay, frames, sent)
                else:
                    state, why = alt_f4_to_locked(app, d, locked, overlay)
                    if state is None:
                        r.note(f"{name}: not judged: {why}")
                        if app.running() and d.is_viewable(locked):
                            back_to_setup(app, d, overlay, which, quiz)
                        else:
                            app.stop()
                        continue
                ok = r.check(name + ": refused", state == (True, True, True),
                             f"running={state[0]} {base}={state[1]} {which}={state[2]}",
                             f"running=True {base}=True {which}=True")
                if not ok:
                    app.stop()
                    continue
                d.focus(overlay)
                app.close_overlay(overlay, which)
                if base == "setup":
                    takes_input_again(app, r, d, f"{name}: setup unlocked after the {which} closed", locked)
                    continue
                unlocked = f"{name}: quiz unlocked after the {which} closed"
                try:
                    app.answer(quiz, last=True)
                    results = app.wait_kind("results", 4)
                    r.check(unlocked, True, "the quiz went on to the results", "the quiz takes input")
                    d.key("Return", win=results)
                    app.wait_kind("setup")
                except (Failed, DesktopError) as e:
                    r.check(unlocked, False, str(e), "the quiz takes input")
                    app.stop()


def uncovered_corner(d, win, over):
    """A client-relative point near a corner of win (bottom-left first) outside the outer frame of the window over
    it."""
    x, y, w, h = d.client_geometry(win)
    ox, oy, ow, oh = d.outer_geometry(over)
    for px, py in ((4, h - 6), (w - 6, h - 6), (4, 4), (w - 6, 4)):
        if not (ox <= x + px < ox + ow and oy <= y + py < oy + oh):
            return px, py
    raise Failed(f"every corner of window {win:#x} is under window {over:#x}")


def scenario_click_locked(app, r, d):
    """(f) a click on a locked setup or quiz window, which the window manager raises and activates: the overlay
    that locks it comes back in front and the locked window stays locked."""
    for base in ("setup", "quiz"):
        for which in ("help", "about"):
            name = f"a click on the {base} window locked by {which}"
            if not app.running() or app.setup is None or not d.is_viewable(app.setup):
                app.start()
            if base == "quiz":
                app.choose(1)
                locked = app.start_quiz()
                overlay = app.open_overlay(locked, which, app.quiz_menu_height(locked))
            else:
                locked = app.setup
                overlay = app.open_overlay(locked, which)
            app.wait_active(overlay, which)
            x, y = app.outer_xy(overlay)
            if which == "help" and y > 40:
                # The chart covers the whole window beneath it where it first opens; the learner drags it up and
                # away first (it opens there again afterwards). Not close to the screen's edges, where xfwm4 snaps
                # a dropped window onto the edge and metacity holds it back a few pixels: where exactly it lands
                # does not matter here.
                app.drag_title(overlay, 40 - x, 40 - y, tolerance=12)
            d.click(locked, *uncovered_corner(d, locked, overlay))

            def in_front():
                order = d.stacking()
                return True if (locked in order and overlay in order and order.index(overlay) > order.index(locked)
                                and d.is_viewable(overlay)) else None
            try:
                poll("the overlay in front again", 3, in_front)
                above = True
            except DesktopError:
                above = False
            r.check(name + ": the overlay is in front again", above,
                    f"overlay {'above' if above else 'below'} the {base} window", f"overlay above the {base} window")
            back_to_setup(app, d, overlay, which, locked if base == "quiz" else None)


def scenario_foreign_destroy(app, r, d):
    """(g) another program destroys the help window's native window: the setup window takes input again."""
    setup = app.setup
    help_win = app.open_overlay(setup, "help")
    d._run(["xdotool", "windowclose", str(help_win)], check=False)
    try:
        poll("the help window destroyed", 3, lambda: True if not d.exists(help_win) else None)
    except DesktopError as e:
        raise Failed(str(e))
    try:
        about = app.open_overlay(setup, "about")
        app.close_overlay(about, "about")
        r.check("help destroyed from outside: setup takes input (About opens)", True, "about opened", "about opens")
    except (Failed, DesktopError) as e:
        r.check("help destroyed from outside: setup takes input (About opens)", False, str(e), "about opens")
        return
    finally:
        r.check("help destroyed from outside: program still running", app.running(), f"running={app.running()}",
                "running=True")
    takes_input_again(app, r, d, "help destroyed from outside: Help... opens it again", setup)


# ---- main ---------------------------------------------------------------------------------------------------

def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--program", required=True)
    ap.add_argument("--wm", required=True, choices=WINDOW_MANAGERS)
    ap.add_argument("--workdir", required=True)
    ap.add_argument("--rounds", type=int, default=3, help="placement and Main Menu rounds")
    ap.add_argument("--repeats", type=int, default=10, help="quick closings of each overlay")
    ap.add_argument("--only", default="", help="comma-separated scenario names to run")
    args = ap.parse_args()

    missing = missing_tools(args.wm)
    if missing:
        return not_installed(missing, f"the window rules on {args.wm}")
    workdir = os.path.abspath(os.path.join(args.workdir, args.wm))
    os.makedirs(workdir, exist_ok=True)
    for old in os.listdir(workdir):
        if old.startswith("fail-") or old in ("program.log", "failure.png"):
            os.remove(os.path.join(workdir, old))

    full = args.wm in FRAMED
    scenarios = [
        ("handover", lambda a, r, d: scenario_handover(a, r, d, activation_expected=full)),
        ("first_placements", scenario_first_placements),
        ("keyboard_quiz", scenario_keyboard_quiz),
    ]
    if full:
        scenarios += [
            ("placement_rounds", lambda a, r, d: scenario_placement_rounds(a, r, d, args.rounds)),
            ("overlay_placements", scenario_overlay_placements),
            ("quick_help", lambda a, r, d: scenario_quick_overlay_closings(a, r, d, "help", args.repeats)),
            ("quick_about", lambda a, r, d: scenario_quick_overlay_closings(a, r, d, "about", args.repeats)),
            ("quick_results", lambda a, r, d: scenario_quick_results_closings(a, r, d, args.repeats)),
            ("main_menu_during_verdict", lambda a, r, d: scenario_main_menu_during_verdict(a, r, d, args.rounds)),
            ("close_locked", scenario_close_locked),
            ("click_locked", scenario_click_locked),
            ("foreign_destroy", scenario_foreign_destroy),
        ]
    else:
        # Only the centring of the windows can be measured here, where the program places them itself.
        scenarios = [s for s in scenarios if s[0] != "first_placements"]
    # Last: the learner's way out, which ends the program.
    scenarios.append(("quit_yes", scenario_quit_yes))
    if args.wm == "weston":
        # Under weston a window the program has placed can be shown elsewhere than XWayland reports it,
        # so clicks aimed by X positions miss it (2 runs in 6); the hand-over needs no input.
        scenarios = [s for s in scenarios if s[0] == "handover"]
    if args.only:
        wanted = set(args.only.split(","))
        scenarios = [s for s in scenarios if s[0] in wanted or s[0] == "handover"]

    started = time.monotonic()
    with Desktop(wm=args.wm, size=(1280, 1024), workdir=workdir) as d:
        r = Report(d, workdir)
        app = App(d, args.program, r)
        print(f"== desktop {args.wm} on {d.display}, screen {d.screen_size()}, tolerance {TOLERANCE} px", flush=True)
        for name, run in scenarios:
            began = time.monotonic()
            print(f"== {name}", flush=True)
            if name != "handover" and (not app.running() or app.setup is None or not d.is_viewable(app.setup)):
                try:
                    app.start()
                except (Failed, DesktopError) as e:
                    r.check(f"{name}: program started", False, str(e), "setup window up")
                    continue
            try:
                run(app, r, d)
            except (Failed, DesktopError) as e:
                r.check(f"{name}: scenario went through", False, str(e).splitlines()[0], "every step carried out")
                traceback.print_exc(limit=3, file=sys.stdout)
                app.stop()
            # Anything left open (a box, an overlay) means the next scenario starts afresh.
            vis = app.visible() if app.running() else {}
            if app.running() and (set(vis) != {"setup"} or d.windows(ABOUT) or d.windows(CONFIRM)
                                  or d.windows(PLAIN_BOX)):
                r.note(f"after {name}: windows {vis} ({app.describe_windows()}); starting the program afresh")
                app.stop()
            print(f"== {name} took {time.monotonic() - began:.0f} s", flush=True)
        app.stop()
    print(f"== {args.wm}: {r.passes} passed, {len(r.failures)} failed in {time.monotonic() - started:.0f} s")
    for line in r.failures:
        print("  " + line)
    return 1 if r.failures else 0


if __name__ == "__main__":
    sys.exit(main())

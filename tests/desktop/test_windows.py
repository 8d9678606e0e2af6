"""The program's window rules checked on a real X display with real input.

usage: test_windows.py --program build/ui/sorami --wm openbox|metacity|none|weston --workdir DIR [--rounds N]

Every check prints one line, "PASS name: measured ..., expected ..." or "FAIL ...", and a failed check keeps a
screenshot in the work dir. Positions are outer frames as the window manager draws them, with a tolerance of
1 pixel on each axis. Exit status: 0 all passed, 1 some check failed, 77 a needed tool is not installed.

On openbox and metacity every scenario runs; without a window manager the hand-over and the keyboard-only quiz;
under weston (where X positions are not always where the compositor shows windows) the hand-over.
"""

import argparse
import os
import re
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, DesktopError, poll, missing_tools  # noqa: E402

CAPTION = r"^:::Sorami \[Hiragana and Katakana\]:::$"
ABOUT = r"^:::Sorami \[About\]:::$"
PLAIN_BOX = r"^Sorami \[Hiragana and Katakana\]$"
CONFIRM = r"^Confirm$"
TOLERANCE = 1  # pixels, each axis

# Client-area sizes that tell the program's same-captioned windows apart (the menu bar adds to the height of
# the setup and quiz windows only).
SPLASH_SIZE = (328, 176)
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


class Failed(Exception):
    """A step could not be carried out; the scenario stops and the program is started afresh."""


class Report:
    def __init__(self, desktop, workdir):
        self.d = desktop
        self.workdir = workdir
        self.failures = []
        self.passes = 0

    def check(self, name, ok, measured, expected):
        line = f"{'PASS' if ok else 'FAIL'} {name}: measured {measured}, expected {expected}"
        print(line, flush=True)
        if ok:
            self.passes += 1
        else:
            self.failures.append(line)
            self.shot(name)
        return ok

    def shot(self, name):
        slug = re.sub(r"[^A-Za-z0-9]+", "-", name).strip("-")[:60]
        path = os.path.join(self.workdir, f"fail-{len(self.failures):02d}-{slug}.png")
        try:
            self.d.screenshot(path)
            print(f"    screenshot: {path}", flush=True)
        except Exception as e:  # a screenshot must not hide the failure it was taken for
            print(f"    (no screenshot: {e})", flush=True)

    def note(self, text):
        print(f"NOTE {text}", flush=True)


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

    # ---- life ----

    def launch(self):
        """Starts the program and returns (splash id, time the splash was first seen)."""
        self.stop()
        self.custom, self.count, self.hiragana = False, None, False
        self.setup = None
        self.proc = self.d.start_program(self.program)
        try:
            self.splash = self.d.wait_window(CAPTION, 20)
        except DesktopError as e:
            raise Failed(f"no splash window: {e}")
        return self.splash, time.monotonic()

    def wait_setup(self, timeout):
        win = self.d.wait_window(CAPTION, timeout, exclude=[self.splash])
        self.setup = win
        self.menu = self.d.client_geometry(win)[3] - 324
        return win

    def start(self):
        """The program up to its setup window, the splash activated by a click if the hand-over does not come."""
        splash, _ = self.launch()
        try:
            self.wait_setup(7)
        except DesktopError:
            self.d.click(splash, *SPLASH_PICTURE)
            self.d.activate(splash)
            self.wait_setup(8)
        self.settle()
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

    def settle(self, seconds=0.25):
        time.sleep(seconds)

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

    def wait_kind(self, kind, timeout=8):
        def probe():
            found = self.visible().get(kind, [])
            return found[0] if len(found) == 1 else None
        try:
            return poll(f"the {kind} window", timeout, probe)
        except DesktopError as e:
            raise Failed(f"{e}; visible: {self.visible()}")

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

    def centred(self, win):
        sw, sh = self.d.screen_size()
        _, _, w, h = self.d.outer_geometry(win)
        return (max(0, (sw - w) // 2), max(0, (sh - h) // 2))

    # ---- input ----

    def click_setup(self, x, y):
        self.d.click(self.setup, x, y + self.menu)
        self.settle(0.15)

    def choose(self, count):
        """Custom with the count and Hiragana ticked, by clicks (and the count typed)."""
        if not self.custom:
            self.click_setup(*SETUP_CUSTOM)
            self.custom = True
        if self.count != count:
            self.click_setup(*SETUP_COUNT)
            self.d.key("ctrl+a")
            self.d.type(str(count))
            self.count = count
        if not self.hiragana:
            self.click_setup(*SETUP_HIRAGANA)
            self.hiragana = True

    def start_quiz(self):
        """A click on the start plaque; returns the quiz window."""
        self.click_setup(*SETUP_PLAQUE)
        quiz = self.wait_kind("quiz")
        return quiz

    def answer(self, letter="x"):
        """One question from the keyboard: a letter, Enter (check), Enter (NEXT)."""
        self.d.type(letter)
        time.sleep(0.1)
        self.d.key("Return")
        time.sleep(0.25)
        self.d.key("Return")
        time.sleep(0.25)

    def menu_item(self, win, menu_x, downs, menu_height=None):
        """Opens a menu of the menu bar with a click and picks its item number `downs` (1 = first) by keys."""
        m = self.menu if menu_height is None else menu_height
        self.d.click(win, menu_x, m // 2)
        time.sleep(0.25)
        self.d.key(*(["Down"] * downs), "Return")
        time.sleep(0.2)

    def answer_box(self, regex, key):
        """Waits for a message box, gives it the focus and presses key; returns the box's outer geometry."""
        try:
            box = self.d.wait_window(regex, 6)
        except DesktopError as e:
            raise Failed(str(e))
        time.sleep(0.2)
        geometry = self.d.outer_geometry(box)
        self.d.key(key, win=box)
        self.d.wait_gone(box, 5)
        return box, geometry

    def quiz_menu_height(self, quiz):
        return self.d.client_geometry(quiz)[3] - 320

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

    def drag_title(self, win, dx, dy):
        """Moves a framed window by dragging its title bar, as a learner would; returns its new outer top-left."""
        extents = self.d.frame_extents(win) or (0, 0, 20, 0)
        top = extents[2]
        before = self.outer_xy(win)
        self.d.drag(win, 150, -max(top // 2, 5), dx, dy)
        time.sleep(0.3)
        after = self.outer_xy(win)
        if not near(after, (before[0] + dx, before[1] + dy), 2):
            raise Failed(f"dragging the title bar moved the window from {before} to {after}, not by {dx},{dy}")
        return after


# ---- scenarios ----------------------------------------------------------------------------------------------

def scenario_handover(app, r, d, activation_expected):
    """(a) splash, then the setup window about five seconds later, the splash gone. Without a window manager or
    under weston the splash is kept from being activated: the hand-over must come all the same."""
    holder = None
    if not activation_expected:
        holder = d.start_focus_holder()
        d.activate(holder)
        d.move_pointer(5, 1000)
    splash, seen = app.launch()
    r.check("splash is 328x176", d.client_geometry(splash)[2:] == SPLASH_SIZE, d.client_geometry(splash)[2:],
            SPLASH_SIZE)
    activated = False
    deadline = time.monotonic() + 12
    setup = None
    while time.monotonic() < deadline and setup is None:
        activated = activated or d.active_window() == splash
        try:
            setup = app.wait_setup(0.2)
        except DesktopError:
            pass
    waited = time.monotonic() - seen
    label = "hand-over (splash activated)" if activated else "hand-over without an activation of the splash"
    if setup is None:
        r.check(label, False, "no setup window within 12 s", "setup window 5 s after the splash")
        # Go on with the rest as a learner would: a click on the splash activates it.
        d.click(splash, *SPLASH_PICTURE)
        d.activate(splash)
        app.wait_setup(9)
        r.note("setup window came after the splash was clicked and activated")
    else:
        r.check(label + ": setup after", 4.0 <= waited <= 7.5, f"{waited:.1f} s", "about 5 s (4.0 to 7.5)")
    time.sleep(0.3)
    r.check("splash hidden after the hand-over", not d.is_viewable(splash),
            "visible" if d.is_viewable(splash) else "hidden", "hidden")
    if holder is not None:
        d.activate(app.setup)
    app.settle()


def scenario_first_placements(app, r, d):
    """(c) setup centred at its first showing; the "Can't Start" box (nothing chosen yet) centred by its outer
    frame; the Confirm box of File > Quit centred, and No keeps the program running."""
    setup = app.setup
    app.check_at("setup centred at its first showing", setup, app.centred(setup))
    app.click_setup(*SETUP_PLAQUE)
    box = d.wait_window(PLAIN_BOX, 6)
    time.sleep(0.3)
    name = d.window_name(box)
    box_xy = app.settled_xy(box, app.centred(box))
    r.check("\"Can't Start\" box centred on the screen", near(box_xy, app.centred(box)), box_xy, app.centred(box))
    d.key("Return", win=box)
    d.wait_gone(box, 5)
    r.check("\"Can't Start\" box caption", name == "Sorami [Hiragana and Katakana]", repr(name),
            "'Sorami [Hiragana and Katakana]'")
    app.menu_item(setup, MENU_FILE_X, 1)
    confirm = d.wait_window(CONFIRM, 6)
    time.sleep(0.3)
    confirm_xy = app.settled_xy(confirm, app.centred(confirm))
    r.check("Confirm box (File > Quit) centred on the screen", near(confirm_xy, app.centred(confirm)), confirm_xy,
            app.centred(confirm))
    d.key("Escape", win=confirm)
    d.wait_gone(confirm, 5)
    time.sleep(0.5)
    r.check("File > Quit answered No: program still running, setup shown",
            app.running() and d.is_viewable(setup), f"running={app.running()} setup={d.is_viewable(setup)}",
            "running=True setup=True")


def scenario_keyboard_quiz(app, r, d):
    """(b) Custom 3 + Hiragana with clicks, a click on the start plaque, then type/Enter/Enter for every
    question; Enter on the results brings the setup window back."""
    app.choose(3)
    app.start_quiz()
    for _ in range(3):
        app.answer()
    try:
        results = app.wait_kind("results", 6)
    except Failed as e:
        r.check("keyboard-only quiz of 3 reaches the results", False, str(e), "the results window")
        raise
    r.check("keyboard-only quiz of 3 reaches the results", True, f"results window {results}", "the results window")
    d.key("Return")
    try:
        setup = app.wait_kind("setup", 6)
        ok = setup == app.setup and not d.is_viewable(results)
        r.check("Enter on the results: setup back, results gone", ok,
                f"setup {setup}, results {'visible' if d.is_viewable(results) else 'gone'}",
                f"setup {app.setup}, results gone")
    except Failed as e:
        r.check("Enter on the results: setup back, results gone", False, str(e), "setup window back")
        raise


def scenario_placement_rounds(app, r, d, rounds):
    """(c) quiz at setup's place at every start; results at the quiz window's place (also after the quiz was
    dragged); setup back at its place from before the quiz; after Main Menu, setup at the quiz window's place."""
    app.choose(2)
    for n in range(1, rounds + 1):
        setup = app.setup
        app.settle(0.3)
        setup_xy = app.outer_xy(setup)
        quiz = app.start_quiz()
        app.check_at(f"round {n}: quiz at setup's outer top-left", quiz, setup_xy)
        quiz_xy = app.outer_xy(quiz)
        if n >= 2:
            quiz_xy = app.drag_title(quiz, 40 * (1 if n % 2 else -1), -30)
            r.note(f"round {n}: quiz dragged to {quiz_xy}")
            d.activate(quiz)
        if n == rounds:
            # Back through File > Main Menu, Yes: setup takes the quiz window's place.
            app.answer()
            quiz_xy = app.outer_xy(quiz)
            app.menu_item(quiz, MENU_FILE_X, 1, app.quiz_menu_height(quiz))
            app.answer_box(CONFIRM, "Return")
            back = app.wait_kind("setup")
            app.check_at(f"round {n}: after Main Menu (Yes) setup at the quiz window's place", back, quiz_xy)
            continue
        app.answer()
        quiz_xy = app.outer_xy(quiz)
        app.answer()
        results = app.wait_kind("results")
        app.check_at(f"round {n}: results at the quiz window's outer top-left", results, quiz_xy)
        d.key("Return")
        back = app.wait_kind("setup")
        app.check_at(f"round {n}: setup back where it was when the quiz began", back, setup_xy)


def scenario_overlay_placements(app, r, d):
    """(c) help centred at its first showing and reopened where the learner left it; about at the opener's
    outer top-left + (150, 80), opened from the setup window and from the quiz window."""
    setup = app.setup
    help_win = app.open_overlay(setup, "help")
    time.sleep(0.3)
    app.check_at("help centred on the screen at its first showing", help_win, app.centred(help_win))
    moved = app.drag_title(help_win, 70, 45)
    app.close_overlay(help_win, "help")
    time.sleep(0.3)
    help_win = app.open_overlay(setup, "help")
    app.check_at("help reopened where the learner left it", help_win, moved)
    app.close_overlay(help_win, "help")
    time.sleep(0.3)

    setup_xy = app.outer_xy(setup)
    about = app.open_overlay(setup, "about")
    app.check_at("about from setup at setup's outer top-left + (150, 80)", about,
                 (setup_xy[0] + 150, setup_xy[1] + 80))
    app.close_overlay(about, "about")
    time.sleep(0.3)

    app.choose(1)
    quiz = app.start_quiz()
    time.sleep(0.3)
    quiz_xy = app.drag_title(quiz, -60, 40)
    qm = app.quiz_menu_height(quiz)
    about = app.open_overlay(quiz, "about", qm)
    app.check_at("about from quiz at quiz's outer top-left + (150, 80)", about, (quiz_xy[0] + 150, quiz_xy[1] + 80))
    app.close_overlay(about, "about")
    time.sleep(0.3)
    d.activate(quiz)
    app.answer()
    results = app.wait_kind("results")
    d.key("Return")
    app.wait_kind("setup")


def takes_input_again(app, r, d, name, beneath, menu_height=None):
    """Proves the window beneath takes input: its Help menu opens the help window, which is then closed."""
    try:
        help_win = app.open_overlay(beneath, "help", menu_height, timeout=4)
    except Failed as e:
        return r.check(name, False, f"its menu opened nothing ({e})", "its Help menu opens the help window")
    app.close_overlay(help_win, "help")
    time.sleep(0.2)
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
        time.sleep(0.3)
        d.activate(holder)
        time.sleep(0.2)
        d.click(overlay, *(ABOUT_PICTURE if which == "about" else HELP_POINT))
        try:
            d.wait_gone(overlay, 3)
        except DesktopError:
            pass
        time.sleep(0.3)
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
        app.answer()
        results = app.wait_kind("results")
        time.sleep(0.2)
        d.activate(holder)
        time.sleep(0.2)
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
        app.start_quiz()
    except Failed as e:
        r.check(f"results #{repeats}: setup takes input again (a new quiz starts)", False, str(e), "quiz window")
        raise
    r.check(f"results #{repeats}: setup takes input again (a new quiz starts)", True, "quiz window", "quiz window")
    app.answer()
    app.wait_kind("results")
    d.key("Return")
    app.wait_kind("setup")


def scenario_main_menu_during_verdict(app, r, d, rounds):
    """(e) File > Main Menu answered Yes while a verdict is shown (setup then at the quiz window's place), then a
    new Custom 1 quiz must be playable with the keys alone (the focus in the answer box, not on Check)."""
    app.choose(1)
    for n in range(1, rounds + 1):
        quiz = app.start_quiz()
        d.type("x")
        time.sleep(0.1)
        d.key("Return")   # the verdict is up, NEXT has the focus
        time.sleep(0.3)
        quiz_xy = app.outer_xy(quiz)
        app.menu_item(quiz, MENU_FILE_X, 1, app.quiz_menu_height(quiz))
        app.answer_box(CONFIRM, "Return")
        setup = app.wait_kind("setup")
        app.check_at(f"round {n}: after Main Menu (Yes) during a verdict, setup at the quiz window's place", setup,
                     quiz_xy)
        app.start_quiz()
        app.answer()
        name = f"round {n}: after Main Menu during a verdict, keys alone reach the results"
        try:
            results = app.wait_kind("results", 4)
            r.check(name, True, "results window", "results window")
        except Failed:
            r.check(name, False, f"no results; visible {app.visible()}", "results window")
            raise
        d.key("Return")
        app.wait_kind("setup")


def scenario_close_locked(app, r, d):
    """(f) the window manager's close command to a locked setup or quiz window (wmctrl -c; Alt+F4 with the
    locked window focused, where the window manager lets it be focused) is refused: the program runs on, the
    locked window and the overlay stay; closing the overlay unlocks."""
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
                time.sleep(0.3)
                if method == "wmctrl -c":
                    d.close_request(locked)
                else:
                    if not d.activate(locked, force=False):
                        r.note(f"{name}: the window manager does not let the locked window be focused; not sent")
                        d.activate(overlay)
                        app.close_overlay(overlay, which)
                        app.stop()
                        continue
                    d.key("alt+F4")
                time.sleep(0.8)
                state = (app.running(), d.is_viewable(locked), d.is_viewable(overlay))
                ok = r.check(name + ": refused", state == (True, True, True),
                             f"running={state[0]} {base}={state[1]} {which}={state[2]}",
                             f"running=True {base}=True {which}=True")
                if not ok:
                    app.stop()
                    continue
                d.activate(overlay)
                app.close_overlay(overlay, which)
                time.sleep(0.3)
                if base == "setup":
                    takes_input_again(app, r, d, f"{name}: setup unlocked after the {which} closed", locked)
                    continue
                app.answer()
                unlocked = f"{name}: quiz unlocked after the {which} closed"
                try:
                    app.wait_kind("results", 4)
                    r.check(unlocked, True, "the quiz went on to the results", "the quiz takes input")
                    d.key("Return")
                    app.wait_kind("setup")
                except Failed as e:
                    r.check(unlocked, False, str(e), "the quiz takes input")
                    app.stop()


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
            time.sleep(0.3)
            x, y = app.outer_xy(overlay)
            if which == "help" and y > 20:
                # The chart covers the whole window beneath it where it first opens; the learner drags
                # it up and away first (it opens there again afterwards).
                app.drag_title(overlay, 10 - x, 10 - y)
                time.sleep(0.3)
            # The locked window's bottom-left corner, which neither overlay covers now.
            d.click(locked, 4, d.client_geometry(locked)[3] - 6)
            time.sleep(0.8)
            order = d.stacking()
            above = locked in order and overlay in order and order.index(overlay) > order.index(locked)
            r.check(name + ": the overlay is in front again", above and d.is_viewable(overlay),
                    f"overlay {'above' if above else 'below'} the {base} window",
                    f"overlay above the {base} window")
            d.activate(overlay)
            app.close_overlay(overlay, which)
            time.sleep(0.3)
            if base == "quiz":
                app.stop()


def scenario_foreign_destroy(app, r, d):
    """(g) another program destroys the help window's native window: the setup window takes input again."""
    setup = app.setup
    help_win = app.open_overlay(setup, "help")
    time.sleep(0.3)
    d._run(["xdotool", "windowclose", str(help_win)], check=False)
    time.sleep(0.8)
    r.check("help destroyed from outside: program still running", app.running(), f"running={app.running()}",
            "running=True")
    if not app.running():
        return
    try:
        about = app.open_overlay(setup, "about")
        app.close_overlay(about, "about")
        r.check("help destroyed from outside: setup takes input (About opens)", True, "about opened", "about opens")
    except (Failed, DesktopError) as e:
        r.check("help destroyed from outside: setup takes input (About opens)", False, str(e), "about opens")
        return
    time.sleep(0.3)
    takes_input_again(app, r, d, "help destroyed from outside: Help... opens it again", setup)


# ---- main ---------------------------------------------------------------------------------------------------

def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--program", required=True)
    ap.add_argument("--wm", required=True, choices=("openbox", "metacity", "none", "weston"))
    ap.add_argument("--workdir", required=True)
    ap.add_argument("--rounds", type=int, default=3, help="placement and Main Menu rounds")
    ap.add_argument("--repeats", type=int, default=10, help="quick closings of each overlay")
    ap.add_argument("--only", default="", help="comma-separated scenario names to run")
    args = ap.parse_args()

    missing = missing_tools(args.wm)
    if missing:
        print(f"SKIP: not installed: {', '.join(missing)}")
        return 77
    workdir = os.path.abspath(os.path.join(args.workdir, args.wm))
    os.makedirs(workdir, exist_ok=True)
    for old in os.listdir(workdir):
        if old.startswith("fail-") or old in ("program.log", "failure.png"):
            os.remove(os.path.join(workdir, old))

    full = args.wm in ("openbox", "metacity")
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
                r.note(f"after {name}: windows {vis}; starting the program afresh")
                app.stop()
            print(f"== {name} took {time.monotonic() - began:.0f} s", flush=True)
        app.stop()
    print(f"== {args.wm}: {r.passes} passed, {len(r.failures)} failed in {time.monotonic() - started:.0f} s")
    for line in r.failures:
        print("  " + line)
    return 1 if r.failures else 0


if __name__ == "__main__":
    sys.exit(main())

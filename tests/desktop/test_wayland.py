"""The program's window rules on Wayland desktops, with real input.

usage: test_wayland.py --program build/ui/sorami --desktop mutter-wayland|weston-native --workdir DIR

mutter-wayland: GNOME's compositor headless, the program on its XWayland (as it starts in a GNOME Wayland
session), input through mutter's own seat: the hand-over (test_windows.py's check) and a quiz answered from the
keyboard to the results and back.

weston-native: the program on Wayland itself (QT_QPA_PLATFORM=wayland) under weston: the hand-over; the help and
the about window opened from the setup window's menu; a click on the locked setup window leaves it locked and the
window that locks it in front (weston's stacking, and its pixels on the compositor's output unchanged); a click
closes it, and the setup window takes clicks and keys again; a quiz from the keyboard to the results and back.

Every check prints one line, "PASS name: measured ..., expected ..." or "FAIL ...", and a failed check keeps a
screenshot in the work dir. Exit status: 0 all passed, 1 some check failed, 77 a needed tool is not installed
(when the environment variable CI is "true", a missing tool fails instead).
"""

import argparse
import os
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import SKIP, DesktopError, Failed, not_installed, poll  # noqa: E402
import test_windows as tw  # noqa: E402
import wayland  # noqa: E402

# Qt's own window decoration on a compositor that leaves decorations to the program (weston): the inside of a
# window starts this far right of and below the view's corner.
DECORATION_LEFT, DECORATION_TOP = 3, 30
DECORATION_SIZE = (6, 33)

# Below the setup window's menu bar: the Easy radio button (in the column the overlays are kept off), the name box.
SETUP_EASY = (26, 88)
SETUP_NAME = (291, 285)


class NativeApp:
    """The program on Wayland itself: its windows are weston's views of its surfaces, told apart by size."""

    def __init__(self, d, program, report):
        self.d, self.program, self.r = d, program, report
        self.proc = None

    def launch(self):
        self.stop()
        config = os.path.join(self.d.workdir, "config")
        os.makedirs(config, exist_ok=True)
        self.proc = self.d.start_program(self.program, {"XDG_CONFIG_HOME": config})

    def stop(self):
        if self.proc is not None and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except Exception:
                self.proc.kill()
                self.proc.wait()
        self.proc = None

    def kind(self, v):
        w, h = v.width, v.height
        inside = (w - DECORATION_SIZE[0], h - DECORATION_SIZE[1])
        if (w, h) == tw.SPLASH_SIZE:
            return "splash"
        if (w, h) == tw.ABOUT_SIZE:
            return "about"
        if inside == tw.RESULTS_SIZE:
            return "results"
        if inside[0] == 482:
            return "setup"
        if inside[0] == 484:
            return "quiz"
        if inside[0] >= 600:
            return "help"
        return f"unknown {w}x{h}"

    def windows(self):
        """{kind: view} of the program's shown toplevels, and the toplevels topmost first."""
        if self.proc is None:
            return {}, []
        views = self.d.toplevels(pid=self.proc.pid)
        return {self.kind(v): v for v in views}, views

    def wait_kind(self, kind, timeout=8):
        try:
            return poll(f"the {kind} window", timeout, lambda: self.windows()[0].get(kind))
        except DesktopError as e:
            raise Failed(f"{e}; shown: {self.windows()[1]}")

    def wait_gone(self, kind, timeout=5):
        try:
            poll(f"the {kind} window to go", timeout, lambda: True if kind not in self.windows()[0] else None)
        except DesktopError as e:
            raise Failed(f"{e}; shown: {self.windows()[1]}")

    @staticmethod
    def inside(v, x, y):
        """Screen coordinates of a point of a window's inside (a decorated window's, below its title bar)."""
        if (v.width, v.height) in (tw.SPLASH_SIZE, tw.ABOUT_SIZE):  # borderless
            return (v.x + x, v.y + y)
        return (v.x + DECORATION_LEFT + x, v.y + DECORATION_TOP + y)

    @staticmethod
    def menu_height(v, below_menu):
        return v.height - DECORATION_SIZE[1] - below_menu

    def click(self, v, x, y):
        self.d.click_at(*self.inside(v, x, y))

    def menu_item(self, v, below_menu, menu_x, downs):
        """Opens a menu of the window's menu bar with a click and picks its item number `downs` by keys."""
        m = self.menu_height(v, below_menu)

        def menu_open():
            return True if any(x.role == "xdg_popup" and x.pid == self.proc.pid for x in self.d.views()) else None
        # A window only just shown can miss its first click, as a learner's quick click can; they click again.
        for attempt in (1, 2):
            self.click(v, menu_x, m // 2)
            try:
                poll("the menu", 3 * attempt, menu_open)
                break
            except DesktopError as e:
                if attempt == 2:
                    raise Failed(str(e))
                self.r.note(f"the first click on the menu bar opened no menu; shown: {self.d.views()}")
        self.d.key(*(["Down"] * downs), "Return")

    def crop(self, name, rect):
        # The compositor draws the pointer into its output: it is kept out of every picture.
        self.d.move_pointer(2, self.d.size[1] - 2)
        return self.d.crop(os.path.join(self.d.workdir, f"{name}.png"), rect)

    def crop_setup(self, name, setup, centre, w, h):
        """A w x h picture centred on a point of the setup window below its menu bar."""
        sx, sy = self.inside(setup, centre[0], centre[1] + self.menu_height(setup, 324))
        return self.crop(name, (sx - w // 2, sy - h // 2, w, h))


def native_handover(app, r, d):
    app.launch()
    splash = app.wait_kind("splash", 20)
    seen = time.monotonic()
    setup = app.wait_kind("setup", 12)
    waited = time.monotonic() - seen
    r.check("hand-over: setup after", 4.0 <= waited <= 7.5, f"{waited:.1f} s", "about 5 s (4.0 to 7.5)")
    kinds = app.windows()[0]
    r.check("splash gone after the hand-over", "splash" not in kinds, sorted(kinds), "['setup']")
    r.check("splash was 328x176", (splash.width, splash.height) == tw.SPLASH_SIZE,
            (splash.width, splash.height), tw.SPLASH_SIZE)
    return setup


def above(views, upper, lower):
    """Whether `upper` is stacked above `lower` (views topmost first, matched by place and size)."""
    rects = [v.rect for v in views]
    return upper.rect in rects and lower.rect in rects and rects.index(upper.rect) < rects.index(lower.rect)


def native_overlay(app, r, d, which):
    """Help... or About... from the setup window's menu; a click on the locked setup window; the overlay closed by
    a click on it; the setup window's controls take clicks and keys again."""
    setup = app.wait_kind("setup")
    app.menu_item(setup, 324, tw.MENU_HELP_X, 1 if which == "about" else 2)
    overlay = app.wait_kind(which)
    # Weston shows a new window where it likes; the overlay is moved over the right part of the setup window
    # (Super+drag, the desktop's own way), so that both show and the setup window's left column is free.
    target = (setup.x + setup.width // 2, setup.y + 60)
    grab = app.inside(overlay, *(tw.ABOUT_PICTURE if which == "about" else (200, 200)))
    d.super_drag(grab[0], grab[1], target[0] - overlay.x, target[1] - overlay.y)
    try:
        overlay = poll(f"the {which} window at {target}", 5,
                       lambda: next((v for v in [app.windows()[0].get(which)] if v and (v.x, v.y) == target), None))
    except DesktopError as e:
        raise Failed(f"{e}; shown: {app.windows()[1]}")
    views = app.windows()[1]
    r.check(f"{which} opened above the setup window", above(views, overlay, setup), views,
            f"{which} above setup")
    shown = app.crop(f"{which}-before", overlay.rect)
    easy_before = app.crop_setup(f"{which}-easy-before", setup, SETUP_EASY, 16, 16)
    # The click on the locked window's Easy button: weston raises and focuses the window clicked.
    app.click(setup, SETUP_EASY[0], SETUP_EASY[1] + app.menu_height(setup, 324))
    # Whatever the compositor does with the click, it does at once; a second is watched.
    lost = None
    deadline = time.monotonic() + 1.0
    while time.monotonic() < deadline and lost is None:
        kinds, views = app.windows()
        if which not in kinds or not above(views, kinds[which], setup):
            lost = views
        time.sleep(0.05)
    r.check(f"a click on the setup window locked by {which}: {which} still in front", lost is None,
            lost or "in front for a second", f"{which} above setup")
    after = app.crop(f"{which}-after", overlay.rect)
    changed = d.differing_fraction(shown, after)
    r.check(f"a click on the setup window locked by {which}: {which}'s pixels unchanged", changed < 0.01,
            f"{changed:.1%} of them changed", "under 1%")
    easy_locked = app.crop_setup(f"{which}-easy-locked", setup, SETUP_EASY, 16, 16)
    chosen = d.differing_fraction(easy_before, easy_locked) >= 0.05
    r.check(f"the setup window locked by {which} ignores the click", not chosen,
            "Easy chosen" if chosen else "Easy not chosen", "Easy not chosen")
    # A click on the overlay closes it (weston focuses it first).
    app.click(overlay, *(tw.ABOUT_PICTURE if which == "about" else tw.HELP_POINT))
    app.wait_gone(which)
    # Keys, with no click first: the focus is back on the setup window's name box.
    name_before = app.crop_setup(f"{which}-name-before", setup, SETUP_NAME, 120, 20)
    d.key("End")
    d.type("k")
    try:
        poll("the typed letter in the name box", 3,
             lambda: True if d.differing_fraction(name_before, app.crop_setup(
                 f"{which}-name-after", setup, SETUP_NAME, 120, 20)) > 0.005 else None)
        typed = True
    except DesktopError:
        typed = False
    r.check(f"after the {which} closed: keys reach the setup window's name box", typed,
            "the name changed" if typed else "the name box unchanged", "the name changed")
    d.key("BackSpace")


def keyboard_quiz(r, d, setup_click, wait_kind, shown_kinds):
    """Custom 2 and Hiragana by clicks, START, each answer by keys; the results; Enter brings the setup back.
    setup_click(x, y) clicks a point below the setup window's menu bar; wait_kind(kind, timeout) waits for a window
    of the program and wait_kind(kind, timeout, gone=True) for it to go; shown_kinds() lists those shown."""
    for point in (tw.SETUP_CUSTOM, tw.SETUP_COUNT):
        setup_click(*point)
    d.key("ctrl+a")
    d.type("2")
    setup_click(*tw.SETUP_HIRAGANA)
    setup_click(*tw.SETUP_PLAQUE)
    wait_kind("quiz", 8)
    # The answers at a learner's quick pace: a letter, Enter (check), Enter (next).
    for _ in range(2):
        d.type("x")
        d.key("Return")
        time.sleep(0.25)
        d.key("Return")
        time.sleep(0.25)
    try:
        wait_kind("results", 6)
        kinds = shown_kinds()
        r.check("keyboard quiz of 2 reaches the results, nothing else shown", kinds == ["results"], kinds,
                "['results']")
    except Failed as e:
        r.check("keyboard quiz of 2 reaches the results, nothing else shown", False, str(e), "['results']")
        raise
    d.key("Return")
    wait_kind("setup", 6)
    wait_kind("results", 5, gone=True)
    kinds = shown_kinds()
    r.check("Enter on the results: setup back, results gone", kinds == ["setup"], kinds, "['setup']")


def native_quiz(app, r, d):
    setup = app.wait_kind("setup")
    m = app.menu_height(setup, 324)
    keyboard_quiz(r, d, lambda x, y: app.click(setup, x, y + m),
                  lambda kind, timeout, gone=False: app.wait_gone(kind, timeout) if gone
                  else app.wait_kind(kind, timeout),
                  lambda: sorted(app.windows()[0]))


def xwayland_quiz(app, r, d):
    """The keyboard quiz with the program on XWayland: its windows found on the X display."""
    setup = app.setup
    menu = d.client_geometry(setup)[3] - 324
    # Keys go where mutter puts the focus: on the window the program showed, once mutter has activated it.
    d.wait_active(setup, 5)

    def wait_kind(kind, timeout, gone=False):
        try:
            poll(f"the {kind} window{' to go' if gone else ''}", timeout,
                 lambda: True if (kind in app.visible()) != gone else None)
        except DesktopError as e:
            raise Failed(f"{e}; shown: {app.visible()}")

    def click(x, y):
        """A click on the setup window, and the wait until it shows (the control around the point drawn anew).
        Under mutter an early click on a window only just shown is now and then lost (about one run in eight,
        whether sent through mutter's seat or XWayland's XTEST); the learner clicks again, and so does this,
        twice at most, with a note."""
        around = (x - 20, y + menu - 8, 40, 16)
        before = d.x.pixels(setup, *around)
        for attempt in (1, 2, 3):
            d.click(setup, x, y + menu)
            if (x, y) == tw.SETUP_PLAQUE:
                return  # it shows as the quiz window
            try:
                poll(f"the click at {x},{y} on the setup window to show", 1,
                     lambda: True if d.x.pixels(setup, *around) not in (None, before) else None)
                return
            except DesktopError as e:
                if attempt == 3:
                    raise Failed(f"{e} (3 clicks)")
                r.note(f"click #{attempt} at {x},{y} on the setup window showed nothing within a second")
    keyboard_quiz(r, d, click, wait_kind, lambda: sorted(app.visible()))


def run_native(args, workdir):
    with wayland.NativeWeston(size=(1280, 1024), workdir=workdir) as d:
        r = tw.Report(d, workdir)
        app = NativeApp(d, args.program, r)
        print(f"== weston (native Wayland) on host display {d.display}, socket {d._wayland_socket}", flush=True)
        steps = [("handover", native_handover),
                 ("help", lambda a, r, d: native_overlay(a, r, d, "help")),
                 ("about", lambda a, r, d: native_overlay(a, r, d, "about")),
                 ("keyboard_quiz", native_quiz)]
        for name, run in steps:
            began = time.monotonic()
            print(f"== {name}", flush=True)
            try:
                if name != "handover" and "setup" not in app.windows()[0]:
                    native_handover(app, r, d)
                run(app, r, d)
            except (Failed, DesktopError) as e:
                r.check(f"{name}: scenario went through", False, str(e).splitlines()[0], "every step carried out")
                traceback.print_exc(limit=3, file=sys.stdout)
                app.stop()
            print(f"== {name} took {time.monotonic() - began:.0f} s", flush=True)
        app.stop()
    return r


def run_mutter(args, workdir):
    with wayland.MutterHeadless(size=(1280, 1024), workdir=workdir) as d:
        r = tw.Report(d, workdir)
        app = tw.App(d, args.program, r)
        print(f"== mutter (headless) with XWayland on {d.display}, screen {d.screen_size()}", flush=True)
        for name, run in (("handover", lambda a, r, d: tw.scenario_handover(a, r, d, activation_expected=True)),
                          ("keyboard_quiz", xwayland_quiz)):
            began = time.monotonic()
            print(f"== {name}", flush=True)
            try:
                if name != "handover" and (not app.running() or app.setup is None):
                    app.start()
                run(app, r, d)
            except (Failed, tw.Failed, DesktopError) as e:
                r.check(f"{name}: scenario went through", False, str(e).splitlines()[0], "every step carried out")
                traceback.print_exc(limit=3, file=sys.stdout)
                app.stop()
            print(f"== {name} took {time.monotonic() - began:.0f} s", flush=True)
        app.stop()
    return r


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--program", required=True)
    ap.add_argument("--desktop", required=True, choices=("mutter-wayland", "weston-native"))
    ap.add_argument("--workdir", required=True)
    args = ap.parse_args()

    missing = wayland.missing_tools(args.desktop)
    if missing:
        return not_installed(missing, "desktop_" + args.desktop.replace("-", "_"))
    if args.desktop == "mutter-wayland":
        try:
            wayland.enter_private_namespace()
        except DesktopError as e:
            ci = os.environ.get("CI") == "true"
            print(f"{'FAIL' if ci else 'SKIP'} {e}", flush=True)
            return 1 if ci else SKIP

    workdir = os.path.abspath(os.path.join(args.workdir, args.desktop))
    os.makedirs(workdir, exist_ok=True)
    for old in os.listdir(workdir):
        if old.startswith("fail-") or old.endswith(".png") or old in ("program.log", "failure.png"):
            os.remove(os.path.join(workdir, old))

    started = time.monotonic()
    r = run_mutter(args, workdir) if args.desktop == "mutter-wayland" else run_native(args, workdir)
    print(f"== {args.desktop}: {r.passes} passed, {len(r.failures)} failed in {time.monotonic() - started:.0f} s")
    for line in r.failures:
        print("  " + line)
    return 1 if r.failures else 0


if __name__ == "__main__":
    sys.exit(main())

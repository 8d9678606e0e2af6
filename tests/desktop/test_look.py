"""How the program looks on a learner's desktop, checked on a real X display.

usage: test_look.py --program build/ui/sorami --workdir DIR themes [--probe build/tests/desktop/theme_probe]
       test_look.py --program build/ui/sorami --workdir DIR scales

themes: every window (splash, setup, the Help menu, help, about, quiz question, quiz verdict, results) and the
    two kinds of message box photographed on a plain desktop and on a dark GNOME one (Qt's GTK 3 platform theme
    with GTK_THEME=Adwaita:dark). The windows' two pictures must be identical pixel for pixel, except the quiz
    window's kana picture and answer label, which show a kana drawn at random. Message boxes follow the
    desktop's conventions (GNOME orders the buttons No, Yes, gives them access letters and takes its own icons),
    so theirs are compared by colour: the same light ground and the same dark text on both desktops. Both desktops get
    the same interface font (the dark one through its GTK settings), so only the theme differs. A plain Qt
    program (the probe) is run on the dark desktop first, to show that its palette really is dark there.
scales: the setup window on desktops of Xft.dpi 96, 120, 144, 168 and 192 (scales 1 to 2): it must take the
    scaled size, and no caption of the length buttons may leave ink between their light panel and the tan
    panel, the strip at logical x 176..185 where "I want to learn [99]" used to run past its panel's edge; and
    neither the splash nor the setup window may show a black seam (a line of pixels no drawing reached, as
    under the start plaque at scale 1.75).

Every check prints one line, "PASS name: ..." or "FAIL name: ...". Pictures are kept in the work dir.
Exit status: 0 all passed, 1 some check failed, 77 a needed tool (or the GTK 3 platform theme) is not installed (1
where the environment variable CI is "true": there a missing tool is a failure).
"""

import argparse
import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, DesktopError, Failed, Report, poll, missing_tools, not_installed  # noqa: E402

# (with the blank mark a window carries for a moment while another of its caption is up)
CAPTION = "^:::Sorami \\[Hiragana and Katakana\\]:::(\u2800)?$"  # (a group: xdotool matches bytes)
ABOUT = r"^:::Sorami \[About\]:::$"
PLAIN_BOX = r"^Sorami \[Hiragana and Katakana\]$"

SETUP_PICTURE = (482, 324)
QUIZ_WIDTH = 484
HELP_SIZE = (800, 596)
RESULTS_SIZE = (484, 323)
RESULTS_CLOSE = (112, 284)

# Parts of the setup window (client coordinates below its menu bar) drawn from its pictures alone, whatever
# control has the focus: the title banner and the start plaque. A window drawn again into a frame buffer made
# anew must show them as at its first showing.
SETUP_ARTWORK_ONLY = [(30, 24, 420, 36), (432, 96, 40, 135)]

# Client-relative points of the setup window, below its menu bar.
SETUP_CUSTOM = (40, 280)
SETUP_COUNT = (129, 279)
SETUP_HIRAGANA = (218, 100)
SETUP_PLAQUE = (452, 163)
MENU_HELP_X = 57
HELP_PICTURE = (400, 300)
ABOUT_PICTURE = (103, 50)

# Parts of the quiz window (client coordinates below its menu bar) that show the randomly drawn kana: the
# kana picture and the answer label with the kana's romanisation.
QUIZ_RANDOM = [(30, 90, 180, 180), (318, 236, 139, 50)]

# Between the length buttons' light panel (its torn edge at x = 176..178) and the tan panel (from x = 185):
# the frame's orange, the panels' outlines and fibres, and never a caption's ink. Rows of the length buttons.
GAP_COLUMNS = (176, 186)
LENGTH_ROWS = (80, 289)

# Whatever desktop the tests themselves run in, the program sees only the one named here.
NO_DESKTOP = {"XDG_CURRENT_DESKTOP": "", "DESKTOP_SESSION": "", "KDE_FULL_SESSION": "", "QT_STYLE_OVERRIDE": "",
              "QT_SCALE_FACTOR": "", "QT_SCREEN_SCALE_FACTORS": "", "QT_FONT_DPI": ""}
DARK_ENV = dict(NO_DESKTOP, QT_QPA_PLATFORMTHEME="gtk3", GTK_THEME="Adwaita:dark")
PLAIN_ENV = dict(NO_DESKTOP, QT_QPA_PLATFORMTHEME="", GTK_THEME="")
# The interface font Qt takes on a desktop that names none; the dark desktop names the same one.
GTK_SETTINGS = "[Settings]\ngtk-font-name = Sans 9\n"

# Long enough for no letter stroke of the windows at scale 2, short enough for a seam along the narrowest
# picture box (the start plaque, 40 pixels wide).
SEAM = 36

SCALES = [(96, 1.0), (120, 1.25), (144, 1.5), (168, 1.75), (192, 2.0)]


def rgb(path):
    """(width, height, bytes) of a picture, 3 bytes a pixel, rows top to bottom."""
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True)
    w, h = (int(v) for v in size.stdout.split())
    data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    return w, h, data


def differing_pixels(a, b, masks=()):
    """Pixels that differ between two same-sized pictures, outside the mask rectangles (x, y, w, h)."""
    wa, ha, da = rgb(a)
    wb, hb, db = rgb(b)
    if (wa, ha) != (wb, hb):
        return None, f"sizes differ: {wa}x{ha} and {wb}x{hb}"
    count = 0
    first = None
    for y in range(ha):
        row = y * wa * 3
        if da[row:row + wa * 3] == db[row:row + wa * 3]:
            continue
        for x in range(wa):
            i = row + x * 3
            if da[i:i + 3] != db[i:i + 3] and not any(mx <= x < mx + mw and my <= y < my + mh
                                                      for mx, my, mw, mh in masks):
                count += 1
                if first is None:
                    first = (x, y, tuple(da[i:i + 3]), tuple(db[i:i + 3]))
    return count, (f"first at {first[:2]}: {first[2]} and {first[3]}" if first else "")


def crop(path, area, *tags):
    """A PNG of one rectangle (x, y, w, h) of a picture, written beside it."""
    x, y, w, h = area
    out = f"{os.path.splitext(path)[0]}-{'-'.join(tags)}-{x}-{y}.png"
    subprocess.run(["convert", path, "-crop", f"{w}x{h}+{x}+{y}", "+repage", out], check=True, capture_output=True)
    return out


def lightness(colour):
    return (max(colour) + min(colour)) // 2


def ground_and_text(path, area):
    """The commonest colour of a picture's area and the commonest of its dark (text) colours."""
    w, _, data = rgb(path)
    ax, ay, aw, ah = area
    counts = {}
    for y in range(ay, ay + ah):
        for x in range(ax, ax + aw):
            i = (y * w + x) * 3
            colour = tuple(data[i:i + 3])
            counts[colour] = counts.get(colour, 0) + 1
    ground = max(counts, key=counts.get)
    dark = {c: n for c, n in counts.items() if lightness(c) < 50}
    return ground, (max(dark, key=dark.get) if dark else None)


# ---- themes --------------------------------------------------------------------------------------------------


def photograph_windows(d, program, env, tag, workdir):
    """Drives the program through every window and photographs each; returns {name: (path, masks)}."""
    shots = {}

    def shot(name, win, masks=(), below=0, box=False):
        path = os.path.join(workdir, f"{tag}-{name.replace(' ', '-')}.png")
        if below:
            # The window with what opens below it (a menu).
            x, y, w, h = d.outer_geometry(win)
            subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h + below}+{x}+{y}", "+repage", path],
                           env=d.env, check=True, capture_output=True)
        else:
            d.screenshot(path, win)
        # A message box is compared by its colours, its client area only (the frame is the window manager's).
        area = None
        if box:
            cx, cy, cw, ch = d.client_geometry(win)
            ox, oy, _, _ = d.outer_geometry(win)
            area = (cx - ox, cy - oy, cw, ch)
        shots[name] = (path, masks, area)

    def client_offset(win):
        cx, cy, _, _ = d.client_geometry(win)
        ox, oy, _, _ = d.outer_geometry(win)
        return cx - ox, cy - oy

    def setup_artwork(win):
        ox, oy = client_offset(win)
        top = oy + d.client_geometry(win)[3] - SETUP_PICTURE[1]
        return [(ox + x, top + y, w, h) for x, y, w, h in SETUP_ARTWORK_ONLY]

    d.start_program(program, extra_env=env)
    splash = d.wait_window(CAPTION, 20)
    time.sleep(0.8)
    shot("splash", splash)
    try:
        setup = d.wait_window(CAPTION, 8, exclude=[splash])
    except DesktopError:
        d.click(splash, 164, 50)
        setup = d.wait_window(CAPTION, 8, exclude=[splash])
    menu = d.client_geometry(setup)[3] - SETUP_PICTURE[1]
    time.sleep(0.5)

    def click_setup(x, y):
        d.click(setup, x, y + menu)
        time.sleep(0.3)

    # The start with nothing chosen: the plain message box.
    click_setup(*SETUP_PLAQUE)
    box = d.wait_window(PLAIN_BOX, 6)
    time.sleep(0.4)
    shot("message box", box, box=True)
    d.key("Return", win=box)
    d.wait_gone(box)
    time.sleep(0.3)

    # File, Quit...: the confirmation box, answered No with Escape.
    d.click(setup, 20, menu // 2)
    time.sleep(0.5)
    d.key("Down", "Return")
    confirm = d.wait_window(r"^Confirm$", 6)
    time.sleep(0.4)
    shot("confirmation box", confirm, box=True)
    d.key("Escape", win=confirm)
    d.wait_gone(confirm)
    time.sleep(0.3)

    # The Help menu open, then its Help... item.
    d.click(setup, MENU_HELP_X, menu // 2)
    time.sleep(0.5)
    shot("help menu", setup, below=60)
    d.key("Down", "Down", "Return")
    help_window = poll("the help window", 8, lambda: next(
        (w for w in d.windows(CAPTION) if tuple(d.client_geometry(w)[2:]) == HELP_SIZE), None))
    time.sleep(0.4)
    shot("help", help_window)
    d.click(help_window, *HELP_PICTURE)
    d.wait_gone(help_window)
    time.sleep(0.3)

    d.click(setup, MENU_HELP_X, menu // 2)
    time.sleep(0.5)
    d.key("Down", "Return")
    about = d.wait_window(ABOUT, 8)
    time.sleep(0.4)
    shot("about", about)
    d.click(about, *ABOUT_PICTURE)
    d.wait_gone(about)
    time.sleep(0.3)

    # A one-question quiz of hiragana; the focus ends on the Hiragana box (no text cursor blinking).
    click_setup(*SETUP_CUSTOM)
    click_setup(*SETUP_COUNT)
    d.type("1")
    click_setup(*SETUP_HIRAGANA)
    time.sleep(0.3)
    shot("setup", setup)
    shots["setup"] += (setup_artwork(setup),)

    click_setup(*SETUP_PLAQUE)
    quiz = poll("the quiz window", 8, lambda: next(
        (w for w in d.windows(CAPTION) if d.client_geometry(w)[2] == QUIZ_WIDTH), None))
    quiz_menu = d.client_geometry(quiz)[3] - 320
    ox, oy = client_offset(quiz)
    random_parts = [(ox + x, oy + quiz_menu + y, w, h) for x, y, w, h in QUIZ_RANDOM]
    # The question with the window inactive: the answer box's cursor then does not blink.
    d.start_focus_holder()
    time.sleep(0.5)
    shot("quiz question", quiz, random_parts)
    d.activate(quiz)
    time.sleep(0.3)
    d.type("q")
    d.key("Return")
    time.sleep(0.5)
    shot("quiz verdict", quiz, random_parts)
    d.key("Return")
    results = poll("the results window", 8, lambda: next(
        (w for w in d.windows(CAPTION) if tuple(d.client_geometry(w)[2:]) == RESULTS_SIZE), None))
    time.sleep(0.5)
    shot("results", results)

    # Closed, the results window gives the learner the setup window again, shown for the second time: Qt
    # draws it anew into the frame buffer it let go while the window was hidden.
    d.click(results, *RESULTS_CLOSE)
    d.wait_gone(results)
    d.wait_settled(setup)
    first_path, _, _, first_areas = shots["setup"]

    def shown_again_whole():
        shot("setup shown again", setup)
        areas = setup_artwork(setup)
        shots["setup shown again"] += (areas,)
        path = shots["setup shown again"][0]
        whole = areas == first_areas and all(
            differing_pixels(crop(first_path, a, tag, "first"), crop(path, a, tag, "again"))[0] == 0 for a in areas)
        return True if whole else None

    # Until its pictures are painted again; what it shows then, whole or not, is judged in run_themes.
    try:
        poll("the setup window drawn again", 5, shown_again_whole, interval=0.2)
    except DesktopError:
        pass
    return shots


def run_themes(args, report):
    config = os.path.join(args.workdir, "config")
    os.makedirs(os.path.join(config, "gtk-3.0"), exist_ok=True)
    with open(os.path.join(config, "gtk-3.0", "settings.ini"), "w") as f:
        f.write(GTK_SETTINGS)
    dark_env = dict(DARK_ENV, XDG_CONFIG_HOME=config)
    plain_env = dict(PLAIN_ENV, XDG_CONFIG_HOME=config)

    taken = {}
    for tag, env in (("plain", plain_env), ("dark", dark_env)):
        with Desktop(wm="openbox", workdir=os.path.join(args.workdir, tag)) as d:
            if tag == "dark" and args.probe:
                probe = subprocess.run([args.probe], env=dict(d.env, **env), capture_output=True, text=True,
                                       timeout=30)
                fields = dict(line.split("=", 1) for line in probe.stdout.split() if "=" in line)
                if fields.get("gtk3") == "missing":
                    return not_installed(["Qt's GTK 3 platform theme"], "desktop_look_themes")
                window_lightness = int(fields.get("window", "-1"))
                if not report.check("the dark desktop is dark", 0 <= window_lightness < 100,
                                    f"a plain Qt program's window colour has lightness {window_lightness}, expected < 100"):
                    return 1
            taken[tag] = photograph_windows(d, args.program, env, tag, args.workdir)

    # The setup window shown again, against its first showing on the same desktop, where only its pictures draw.
    for tag, shots in taken.items():
        first_path, _, _, areas = shots["setup"]
        again_path, _, _, again_areas = shots["setup shown again"]
        same = areas == again_areas
        differing = [differing_pixels(crop(first_path, a, tag, "first"), crop(again_path, a, tag, "again"))[0]
                     for a in areas] if same else []
        report.check(f"the setup window shown again is drawn whole ({tag})", same and differing == [0] * len(areas),
                     f"pixels differing from its first showing in its banner and plaque: {differing}"
                     if same else f"its pictures moved in its frame: {areas} then {again_areas}")

    for name, (plain_path, masks, area, *_) in taken["plain"].items():
        dark_path, _, dark_area, *_ = taken["dark"][name]
        if area is not None:
            plain_colours = ground_and_text(plain_path, area)
            dark_colours = ground_and_text(dark_path, dark_area)
            ground = plain_colours[0]
            report.check(f"{name} under a dark theme", dark_colours == plain_colours and lightness(ground) > 200,
                         f"ground and text colours {dark_colours}, on the plain desktop {plain_colours}")
            continue
        count, detail = differing_pixels(plain_path, dark_path, masks)
        masked = " (kana picture and answer label left out)" if masks else ""
        if count is None:
            report.check(f"{name} under a dark theme", False, detail)
        else:
            report.check(f"{name} under a dark theme", count == 0,
                         f"{count} pixels differ from the plain desktop's{masked} {detail}".rstrip())
    return 0


# ---- scales --------------------------------------------------------------------------------------------------


def caption_ink_in_gap(path, client, scale):
    """Pixels of near-black ink (a caption's, not the brown panel outlines') in the strip between the panels."""
    w, h, data = rgb(path)
    cx, cy = client
    found = []
    x0, x1 = int(GAP_COLUMNS[0] * scale), int(GAP_COLUMNS[1] * scale)
    for y in range(cy + int(LENGTH_ROWS[0] * scale), min(h, cy + int(LENGTH_ROWS[1] * scale))):
        for x in range(cx + x0, min(w, cx + x1)):
            i = (y * w + x) * 3
            r, _, b = data[i], data[i + 1], data[i + 2]
            if r < 100 and r - b < 45:
                found.append((x - cx, y - cy))
    return found


def black_seams(path, area, shortest=SEAM):
    """Runs of at least `shortest` near-black pixels, across or down the area (x, y, w, h): pixels no drawing
    reached. The artwork's darkest lines are brown, and no letter of the windows is that long."""
    w, _, data = rgb(path)
    ax, ay, aw, ah = area

    def black(x, y):
        i = (y * w + x) * 3
        return data[i] < 16 and data[i + 1] < 16 and data[i + 2] < 16
    found = []
    for y in range(ay, ay + ah):
        run = 0
        for x in range(ax, ax + aw):
            run = run + 1 if black(x, y) else 0
            if run == shortest:
                found.append(("across", x - ax - shortest + 1, y - ay))
    for x in range(ax, ax + aw):
        run = 0
        for y in range(ay, ay + ah):
            run = run + 1 if black(x, y) else 0
            if run == shortest:
                found.append(("down", x - ax, y - ay - shortest + 1))
    return found


def run_scales(args, report):
    for dpi, scale in SCALES:
        with Desktop(wm="openbox", dpi=dpi, workdir=os.path.join(args.workdir, f"dpi{dpi}")) as d:
            d.start_program(args.program, extra_env=PLAIN_ENV)
            splash = d.wait_window(CAPTION, 20)
            time.sleep(0.8)
            splash_path = os.path.join(args.workdir, f"splash-dpi{dpi}.png")
            d.screenshot(splash_path, splash)
            sx, sy, sw, sh = d.client_geometry(splash)
            ox, oy, _, _ = d.outer_geometry(splash)
            seams = black_seams(splash_path, (sx - ox, sy - oy, sw, sh))
            report.check(f"splash window whole at Xft.dpi {dpi}", not seams,
                         f"{len(seams)} black seams" + (f", first {seams[0]}" if seams else "") + f" ({splash_path})")
            try:
                setup = d.wait_window(CAPTION, 8, exclude=[splash])
            except DesktopError:
                d.click(splash, int(164 * scale), int(50 * scale))
                setup = d.wait_window(CAPTION, 8, exclude=[splash])
            time.sleep(0.8)
            _, _, w, h = d.client_geometry(setup)
            want_w = SETUP_PICTURE[0] * scale
            report.check(f"setup window at Xft.dpi {dpi}", abs(w - want_w) <= 1 and h > SETUP_PICTURE[1] * scale,
                         f"client {w}x{h}, expected {want_w:g} wide and over {SETUP_PICTURE[1] * scale:g} high "
                         f"(picture and menu bar, scale {scale:g})")
            path = os.path.join(args.workdir, f"setup-dpi{dpi}.png")
            d.screenshot(path, setup)
            cx, cy, _, _ = d.client_geometry(setup)
            ox, oy, _, _ = d.outer_geometry(setup)
            menu = h - round(SETUP_PICTURE[1] * scale)
            ink = caption_ink_in_gap(path, (cx - ox, cy - oy + menu), scale)
            seams = black_seams(path, (cx - ox, cy - oy + menu, w, h - menu))
            report.check(f"setup window whole at Xft.dpi {dpi}", not seams,
                         f"{len(seams)} black seams" + (f", first {seams[0]}" if seams else "") + f" ({path})")
            report.check(f"length captions on their panel at Xft.dpi {dpi}", not ink,
                         f"{len(ink)} caption ink pixels between the panels" + (f", first at {ink[0]}" if ink else "")
                         + f" ({path})")
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--workdir", required=True)
    parser.add_argument("--probe", help="a plain Qt program that prints its palette (themes only)")
    parser.add_argument("check", choices=("themes", "scales"))
    args = parser.parse_args()
    args.workdir = os.path.abspath(args.workdir)
    os.makedirs(args.workdir, exist_ok=True)
    missing = missing_tools("openbox", ("convert", "identify") + (("xrdb",) if args.check == "scales" else ()))
    if missing:
        return not_installed(missing, f"desktop_look_{args.check}")
    report = Report()
    try:
        status = (run_themes if args.check == "themes" else run_scales)(args, report)
    except (DesktopError, Failed, subprocess.SubprocessError) as e:
        report.check("the run", False, str(e))
        status = 1
    if status == 77:
        return 77
    print(f"{report.passes} passed, {len(report.failures)} failed", flush=True)
    return 1 if report.failures or status else 0


if __name__ == "__main__":
    sys.exit(main())

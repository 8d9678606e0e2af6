"""The program under a real Japanese input method: ibus with Anthy switched to hiragana, on a real X display with
keys from xdotool. The answer box and the custom count box take the keys as typed; the name box composes kana,
and the results window shows the kana name. What the boxes hold is read over the accessibility bus.

usage: test_input_method.py --program build/ui/sorami --workdir DIR

Prints "PASS name: ..." or "FAIL name: ..." per check and keeps screenshots in the work dir.
Exit status: 0 all passed, 1 some check failed (or, where CI is "true", a needed tool is not installed), 77 a needed
tool is not installed.
"""

import argparse
import os
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, missing_tools  # noqa: E402
from session import Bus, Checks, click_at, poll, run_in_private_session, unavailable  # noqa: E402

ANTHY = "/usr/share/ibus/component/anthy.xml"
KANA_NAME = "かな"  # "kana" composed in hiragana
COUNT = "12"


def start_ibus(desktop, workdir):
    """ibus on this desktop with Anthy as its engine; returns the daemon's process."""
    env = dict(desktop.env)
    # Anthy's engine is a Python program for Debian's own interpreter and its modules.
    env["PATH"] = "/usr/bin:" + env.get("PATH", "")
    log = open(os.path.join(workdir, "ibus.log"), "ab")
    daemon = subprocess.Popen(["ibus-daemon", "-x", "-r", "--cache=refresh", "--panel=disable"], env=env,
                              stdout=log, stderr=subprocess.STDOUT, start_new_session=True)

    def engine_set():
        if daemon.poll() is not None:
            raise AssertionError(f"ibus-daemon exited with status {daemon.returncode} (see ibus.log)")
        subprocess.run(["ibus", "engine", "anthy"], env=env, capture_output=True, timeout=10)
        shown = subprocess.run(["ibus", "engine"], env=env, capture_output=True, text=True, timeout=10)
        return True if shown.stdout.strip() == "anthy" else None
    poll("ibus to run Anthy", 30, engine_set, interval=0.3)
    return daemon


def stop(daemon):
    """Ends the daemon and the engine, XIM server and helpers it started (its own process group)."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(daemon.pid, sig)
        except ProcessLookupError:
            break
        try:
            daemon.wait(5)
            break
        except subprocess.TimeoutExpired:
            continue


def control(bus, window, role, name):
    found = [node for r, n, _, node in bus.controls(window) if (r, n) == (role, name)]
    if len(found) != 1:
        raise AssertionError(f"{len(found)} showing controls {role} {name!r}")
    return found[0]


def text_becomes(bus, node, wanted, what, timeout=3):
    """The box's text once it reads `wanted`, or what it reads after timeout s."""
    try:
        return poll(what, timeout, lambda: wanted if bus.text(node) == wanted else None)
    except AssertionError:
        return bus.text(node)


def run_checks(d, bus, c, program, shots):
    d.start_program(program, extra_env={"QT_IM_MODULE": "ibus", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
    app = bus.application()
    setup = bus.wait_window_with(app, "push button", "Start", timeout=15)
    setup_x = d.wait_window("^:::Sorami")
    d.activate(setup_x)

    # The name box keeps the input method: a click empties it, Ctrl+J puts Anthy in hiragana, "kana" composes,
    # Enter commits.
    name_box = control(bus, setup, "text", "Name")
    click_at(d, *bus.centre(name_box))
    d.key("ctrl+j")
    d.type("kana", delay_ms=60)
    time.sleep(0.5)
    d.screenshot(shots("name-composing.png"), setup_x)
    d.key("Return")
    name = text_becomes(bus, name_box, KANA_NAME, "the name box to hold the kana name")
    d.screenshot(shots("name.png"), setup_x)
    c.check("name box: kana composed and committed", name == KANA_NAME, repr(name))

    # The custom count box takes the digits as typed, Anthy still in hiragana.
    click_at(d, *bus.centre(control(bus, setup, "radio button", "Custom:")))
    count_box = control(bus, setup, "text", "Custom number of questions")
    poll("the custom count box to be enabled", 5, lambda: True if bus.enabled(count_box) else None)
    click_at(d, *bus.centre(count_box))
    d.type(COUNT, delay_ms=60)
    count = text_becomes(bus, count_box, COUNT, "the custom count box to take the digits")
    d.screenshot(shots("count.png"), setup_x)
    c.check("custom count box: digits typed as keys", count == COUNT, repr(count))

    # The answer box, at every question: "ka" typed is "ka" in the box, and Enter checks it. Without the count
    # the answer box is still checked, in a quiz of a preset length.
    length = int(COUNT) if count == COUNT else 10
    if count != COUNT:
        click_at(d, *bus.centre(control(bus, setup, "radio button", "Easy [10]")))
    click_at(d, *bus.centre(control(bus, setup, "check box", "Hiragana")))
    click_at(d, *bus.centre(control(bus, setup, "push button", "Start")))
    quiz = bus.wait_window_with(app, "text", "Answer")
    answer_box = control(bus, quiz, "text", "Answer")
    verdicts = []  # (held before Enter, held at the verdict, expected answer, verdict pictures shown)
    judged = True
    for number in range(1, length + 1):
        poll(f"question {number}", 5, lambda: True if bus.enabled(answer_box) else None)
        d.type("ka", delay_ms=60)
        typed = text_becomes(bus, answer_box, "ka", "the answer box to hold what was typed")
        if number == 1:
            d.screenshot(shots("answer.png"), d.active_window())
        d.key("Return")

        def verdict():
            controls = bus.controls(quiz)
            shown = [n for _, n, _, _ in controls if n in ("Correct", "Mistake")]
            expected = [node.name for _, _, desc, node in controls if desc == "Expected answer"]
            return (shown, expected[0] if len(expected) == 1 else None, bus.text(answer_box)) if shown else None
        try:
            shown, expected, held = poll(f"the verdict of question {number}", 5, verdict)
        except AssertionError:
            verdicts.append((typed, bus.text(answer_box), None, "no verdict"))
            judged = False
            break
        verdicts.append((typed, held, expected, shown))
        if number == 1:
            d.screenshot(shots("verdict.png"), d.active_window())
        if typed != "ka" or held != "ka" or shown != ["Correct" if expected == "KA" else "Mistake"]:
            judged = False
            break
        d.key("Return")
    c.check('answer box: "ka" and Enter give a verdict judged on "ka"', judged, verdicts)
    if not judged:
        return

    results = bus.wait_window_with(app, "push button", "Close", timeout=10)
    d.screenshot(shots("results.png"), d.active_window())
    shown_name = [node.name for _, _, desc, node in bus.controls(results) if desc == "Name"]
    c.check("results window: the kana name shown", shown_name == [KANA_NAME], shown_name)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--workdir", required=True)
    args = parser.parse_args()
    missing = missing_tools("openbox", ("ibus-daemon", "ibus", "dbus-run-session"))
    if not os.path.exists(ANTHY):
        missing.append("Anthy's ibus engine")
    if missing:
        unavailable(missing, "desktop_input_method")
    run_in_private_session()
    bus = Bus()
    os.makedirs(args.workdir, exist_ok=True)
    shots = lambda name: os.path.join(args.workdir, name)  # noqa: E731
    c = Checks()
    with Desktop(wm="openbox", workdir=args.workdir) as d:
        daemon = start_ibus(d, args.workdir)
        try:
            run_checks(d, bus, c, args.program, shots)
        except AssertionError as e:  # a step the checks need could not be taken
            c.check("the run under the input method", False, str(e))
        finally:
            stop(daemon)
    print(f"{len(c.failed)} failed" if c.failed else "all passed", flush=True)
    return 1 if c.failed else 0


if __name__ == "__main__":
    sys.exit(main())

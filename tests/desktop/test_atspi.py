"""Every window of a quiz read over the real accessibility bus, as a screen reader reads it: the setup window,
a question, its verdict and the results, each control by role and name, on a real X display with real input.

usage: test_atspi.py --program build/ui/sorami --workdir DIR

Prints "PASS name: ..." or "FAIL name: ..." per check and keeps a screenshot of each window in the work dir.
Exit status: 0 all passed, 1 some check failed (or, where CI is "true", a needed tool is not installed), 77 a needed
tool is not installed.
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, missing_tools  # noqa: E402
from session import Bus, Checks, click_at, poll, run_in_private_session, unavailable  # noqa: E402

QUESTIONS = 10
LENGTHS = ["Easy [10]", "Normal [25]", "Medium [50]", "Hard [66]", "Extreme [77]", "I want to learn [99]",
           "Custom:"]
# (role, name) of every control the setup window shows.
SETUP = ([("push button", "Start"), ("text", "Name")] + [("radio button", n) for n in LENGTHS]
         + [("text", "Custom number of questions")]
         + [("check box", n) for n in ("Hiragana", "Katakana", "Show Hint", "Mistaken First")])
QUESTION = [("text", "Answer"), ("push button", "Check"), ("push button", "Next")]
VERDICTS = {"Correct", "Mistake"}
RESULT_FIGURES = ["Name", "Questions taken", "Correct answers", "Wrong answers", "Percentage"]


def named(controls):
    return {(role, name) for role, name, _, _ in controls}


def by_description(controls, description):
    return [node for _, _, d, node in controls if d == description]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--workdir", required=True)
    args = parser.parse_args()
    missing = missing_tools("openbox", ("dbus-run-session",))
    if missing:
        unavailable(missing, "desktop_atspi")
    run_in_private_session()
    bus = Bus()
    os.makedirs(args.workdir, exist_ok=True)
    c = Checks()
    with Desktop(wm="openbox", workdir=args.workdir) as d:
        d.start_program(args.program, extra_env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        app = bus.application()

        # The setup window, once the splash has handed over.
        setup = bus.wait_window_with(app, "push button", "Start", timeout=15)
        controls = bus.controls(setup)
        d.screenshot(os.path.join(args.workdir, "setup.png"), d.wait_window("^" + ":::Sorami"))
        missing = [f"{r} {n!r}" for r, n in SETUP if (r, n) not in named(controls)]
        c.check("setup window: every control named", not missing, f"missing {missing}" if missing else
                f"{len(SETUP)} controls")
        names = [n for _, n, _, _ in controls]
        c.check("setup window: the name box reads the name", any(
            n == "Name" and bus.text(node) == "Tarvinel" for _, n, _, node in controls), names)

        # A quiz of ten hiragana with the hint badge, started by real clicks where the bus says the controls are.
        for role, name in (("radio button", "Easy [10]"), ("check box", "Hiragana"), ("check box", "Show Hint"),
                           ("push button", "Start")):
            node = next(n for r, nm, _, n in bus.controls(setup) if (r, nm) == (role, name))
            click_at(d, *bus.centre(node))
        quiz = bus.wait_window_with(app, "text", "Answer")
        # The progress as read at each question and each verdict, against what it should read: empty during the
        # first question, then the count of answers given.
        progress, progress_expected = [], []
        for number in range(1, QUESTIONS + 1):
            # The question: the answer box and both buttons named, no verdict and no expected answer yet, and
            # the kana picture nameless (a name would read the answer out).
            controls = poll(f"question {number}", 5, lambda: (lambda cs: cs if (
                "Answer" in {n for _, n, _, _ in cs} and not (VERDICTS & {n for _, n, _, _ in cs})) else None)(
                bus.controls(quiz)))
            if number == 1:
                d.screenshot(os.path.join(args.workdir, "question.png"), d.active_window())
                missing = [f"{r} {n!r}" for r, n in QUESTION if (r, n) not in named(controls)]
                c.check("question: answer box and buttons named", not missing, missing or QUESTION)
                images = sorted(n for r, n, _, _ in controls if r == "image")
                c.check("question: the hint badge named, the background and the kana picture nameless",
                        images == ["", "", "Hint: hiragana"], images)
            progress += [node.name for node in by_description(controls, "Progress")]
            progress_expected.append(f"{number - 1}/{QUESTIONS}" if number > 1 else "")
            d.type("a")
            d.key("Return")
            controls = poll(f"the verdict of question {number}", 5, lambda: (lambda cs: cs if (
                VERDICTS & {n for _, n, _, _ in cs}) else None)(bus.controls(quiz)))
            progress += [node.name for node in by_description(controls, "Progress")]
            progress_expected.append(f"{number}/{QUESTIONS}")
            if number == 1:
                d.screenshot(os.path.join(args.workdir, "verdict.png"), d.active_window())
                verdicts = sorted(VERDICTS & {n for _, n, _, _ in controls})
                expected = [node.name for node in by_description(controls, "Expected answer")]
                c.check("verdict: one verdict named", len(verdicts) == 1, verdicts)
                c.check("verdict: the expected answer read", len(expected) == 1 and expected[0].strip() != "",
                        expected)
                if len(verdicts) == 1 and len(expected) == 1:
                    right = expected[0].strip().lower() == "a"
                    c.check("verdict: agrees with the answer typed", verdicts[0] == ("Correct" if right else
                                                                                     "Mistake"),
                            f"typed 'a', expected {expected[0]!r}, verdict {verdicts[0]}")
                nxt = [node for r, n, _, node in controls if (r, n) == ("push button", "Next")]
                c.check("verdict: Next named and enabled", len(nxt) == 1 and bus.enabled(nxt[0]), len(nxt))
            d.key("Return")

        c.check("quiz: the progress read at every question and verdict", progress == progress_expected,
                progress)

        # The results window.
        results = bus.wait_window_with(app, "push button", "Close")
        d.screenshot(os.path.join(args.workdir, "results.png"), d.active_window())
        controls = bus.controls(results)
        figures = {}
        for description in RESULT_FIGURES:
            found = by_description(controls, description)
            figures[description] = found[0].name if len(found) == 1 else None
        c.check("results: every figure read", None not in figures.values(), figures)
        if None not in figures.values():
            correct, wrong = int(figures["Correct answers"]), int(figures["Wrong answers"])
            c.check("results: the figures add up", figures["Name"] == "Tarvinel"
                    and figures["Questions taken"] == str(QUESTIONS) and correct + wrong == QUESTIONS, figures)
        close = [node for r, n, _, node in controls if (r, n) == ("push button", "Close")]
        c.check("results: Close named", len(close) == 1, len(close))
    print(f"{len(c.failed)} failed" if c.failed else "all passed", flush=True)
    return 1 if c.failed else 0


if __name__ == "__main__":
    sys.exit(main())

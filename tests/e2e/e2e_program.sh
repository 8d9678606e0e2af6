#!/usr/bin/env bash
# The built program driven with real X input on a private X server: splash,
# hand-over to the setup window, a custom quiz of three questions answered
# from the keyboard, the results, back to the setup window, File > Quit and
# the confirmation answered Yes; the program must then exit with status 0.
#
# usage: e2e_program.sh <program> <work dir>
# Exits 77 (skipped) only when a tool it needs (Xvfb, xdotool, openbox, xprop) is not installed
# on a developer's machine; where CI is "true" a missing tool fails it (status 1), so that a CI
# run cannot pass by skipping.
set -uo pipefail

program=${1:?program}
workdir=${2:?work dir}
mkdir -p "$workdir"

missing=() packages=()
for need in Xvfb:xvfb xdotool:xdotool openbox:openbox xprop:x11-utils; do
    tool=${need%%:*} package=${need#*:}
    if ! command -v "$tool" >/dev/null; then
        missing+=("$tool (Debian package $package)")
        packages+=("$package")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    list=$(printf '%s, ' "${missing[@]}")
    if [ "${CI:-}" = true ]; then
        echo "FAIL e2e_program: not installed: ${list%, }; CI is \"true\", where every desktop check must run: apt-get install ${packages[*]}" >&2
        exit 1
    fi
    echo "SKIP e2e_program: not installed: ${list%, }; to run it: apt-get install ${packages[*]}" >&2
    exit 77
fi

caption=':::Sorami [Hiragana and Katakana]:::'
# (with the blank mark a window carries for a moment while another of its caption is up)
caption_re='^:::Sorami \[Hiragana and Katakana\]:::(⠀)?$'
xvfb_pid='' wm_pid='' app_pid=''
log="$workdir/e2e-program.log"

cleanup() {
    for pid in $app_pid $wm_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
}
trap cleanup EXIT

# What is on the screen, for a failure report.
describe() {
    echo "--- visible windows:" >&2
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
        echo "  $id '$(xdotool getwindowname "$id" 2>/dev/null)' $(xdotool getwindowgeometry "$id" 2>/dev/null | tr '\n' ' ')" >&2
    done
    local shot="$workdir/e2e-failure.png"
    if command -v import >/dev/null; then
        import -window root "$shot" 2>/dev/null && echo "--- screenshot: $shot" >&2
    elif command -v xwd >/dev/null; then
        shot="$workdir/e2e-failure.xwd"
        xwd -root -silent -out "$shot" 2>/dev/null && echo "--- screenshot: $shot" >&2
    fi
    if [ -s "$log" ]; then
        echo "--- program output:" >&2
        tail -n 20 "$log" >&2
    fi
}

fail() {
    echo "FAIL: $*" >&2
    describe
    exit 1
}

# E2E_SHOTS=1 keeps a screenshot of every stage in the work dir, for looking.
shot_count=0
step() {
    echo "== $*"
    if [ -n "${E2E_SHOTS:-}" ] && [ -n "${DISPLAY:-}" ] && command -v import >/dev/null; then
        shot_count=$((shot_count + 1))
        import -window root "$workdir/e2e-stage-$shot_count.png" 2>/dev/null
    fi
}

# Polls a command until it succeeds, for at most $1 seconds.
wait_for() {
    local seconds=$1 deadline
    shift
    deadline=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.1
    done
}

# The one visible window with the program's caption, printed; fails when
# there is none or more than one.
the_visible_window() {
    local ids
    ids=$(xdotool search --onlyvisible --name "$caption_re" 2>/dev/null) || return 1
    [ "$(echo "$ids" | wc -l)" -eq 1 ] || return 1
    echo "$ids"
}

# Waits until the one visible captioned window is not $1; prints it.
wait_for_new_window() {
    local old=$1 seconds=$2 id deadline
    deadline=$((SECONDS + seconds))
    while :; do
        id=$(the_visible_window) && [ "$id" != "$old" ] && { echo "$id"; return 0; }
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.1
    done
}

window_size() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p'; }

# Clicks at a point relative to the program's own window (its client area and menu bar).
click_at() {
    xdotool mousemove --window "$1" "$2" "$3" click 1 || fail "could not click at $2,$3 in window $1"
    sleep 0.3
}

activate() {
    xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1" >/dev/null 2>&1
    sleep 0.2
}

# --- a private X server and a window manager ------------------------------
display=''
for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
        display=":$n"
        break
    fi
done
[ -n "$display" ] || fail "no free X display number"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$workdir/e2e-xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
wait_for 10 xdotool getdisplaygeometry || fail "Xvfb did not start on $display"

openbox --sm-disable >"$workdir/e2e-wm.log" 2>&1 &
wm_pid=$!
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id #'; }
wait_for 15 wm_ready || fail "openbox did not start (see $workdir/e2e-wm.log)"

# --- start ------------------------------------------------------------------
step "start the program"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
QT_QPA_PLATFORM=xcb "$program" >"$log" 2>&1 &
app_pid=$!

splash=''
deadline=$((SECONDS + 20))
until splash=$(the_visible_window); do
    kill -0 "$app_pid" 2>/dev/null || fail "the program exited at start"
    [ $SECONDS -ge $deadline ] && fail "no splash window within 20 s"
    sleep 0.1
done
splash_seen=$SECONDS
[ "$(xdotool getwindowname "$splash")" = "$caption" ] || fail "splash caption is '$(xdotool getwindowname "$splash")'"
read -r w h < <(window_size "$splash")
[ "$w" = 328 ] && [ "$h" = 176 ] || fail "splash window is ${w}x${h}, expected 328x176"
# Borderless: the window asks for no decorations (Motif hints, decorations field 0).
hints=$(xprop -id "$splash" _MOTIF_WM_HINTS 2>/dev/null)
echo "$hints" | grep -Eq '= 0x[0-9a-f]+, 0x[0-9a-f]+, 0x0(,|$)' || fail "splash window is not borderless: $hints"
echo "splash window $splash, ${w}x${h}, borderless"

# --- hand-over ----------------------------------------------------------------
step "wait for the hand-over to the setup window"
setup=$(wait_for_new_window "$splash" 15) || fail "no setup window within 15 s of the splash"
waited=$((SECONDS - splash_seen))
[ $waited -ge 4 ] || fail "the setup window came after ${waited} s, before the splash's five seconds"
xdotool search --onlyvisible --name "$caption_re" | grep -qx "$splash" && fail "the splash window is still visible"
read -r w h < <(window_size "$setup")
[ "$w" = 482 ] || fail "setup window is ${w} wide, expected 482"
menu=$((h - 324))
[ $menu -gt 10 ] && [ $menu -lt 60 ] || fail "setup window height $h leaves no room for a menu bar"
echo "setup window $setup after ${waited} s, ${w}x${h} (menu bar $menu px)"
activate "$setup"

# --- a custom quiz of three questions ----------------------------------------
step "choose Custom 3, Hiragana, and click the start plaque"
click_at "$setup" 40 $((menu + 272 + 8))      # Custom:
click_at "$setup" 129 $((menu + 269 + 10))    # the custom count box
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 50 "3"
click_at "$setup" 230 $((menu + 88 + 12))     # Hiragana
click_at "$setup" 452 $((menu + 96 + 67))     # the start plaque

quiz=$(wait_for_new_window "$setup" 10) || fail "no quiz window after the start plaque"
[ "$(xdotool getwindowname "$quiz")" = "$caption" ] || fail "quiz window caption"
read -r w h < <(window_size "$quiz")
[ "$w" = 484 ] || fail "quiz window is ${w} wide, expected 484"
echo "quiz window $quiz, ${w}x${h}"
activate "$quiz"

for question in 1 2 3; do
    step "question $question: type x, Enter, Enter"
    the_visible_window | grep -qx "$quiz" || fail "the quiz window is not the visible window at question $question"
    xdotool type --delay 50 "x"
    sleep 0.2
    xdotool key Return
    sleep 0.4
    xdotool key Return
    sleep 0.4
done

# --- results ----------------------------------------------------------------------
step "the results window"
results=$(wait_for_new_window "$quiz" 10) || fail "no results window after the last answer"
[ "$results" != "$setup" ] || fail "the setup window came back instead of the results"
[ "$(xdotool getwindowname "$results")" = "$caption" ] || fail "results window caption"
read -r w h < <(window_size "$results")
[ "$w" = 484 ] && [ "$h" = 323 ] || fail "results window is ${w}x${h}, expected 484x323"
echo "results window $results, ${w}x${h}"
activate "$results"
xdotool key Return

step "back to the setup window"
back=$(wait_for_new_window "$results" 10) || fail "the results window did not close on Enter"
[ "$back" = "$setup" ] || fail "window $back came up instead of the setup window $setup"

# --- File > Quit, answered Yes -----------------------------------------------------
step "File, Quit, Yes"
activate "$setup"
click_at "$setup" 20 $((menu / 2))            # File
click_at "$setup" 30 $((menu + 14))           # Quit, the first item of the open menu
confirm=''
deadline=$((SECONDS + 10))
until confirm=$(xdotool search --onlyvisible --name '^Confirm$' 2>/dev/null | head -n 1) && [ -n "$confirm" ]; do
    [ $SECONDS -ge $deadline ] && fail "no Confirm box after File, Quit"
    sleep 0.1
done
echo "Confirm box $confirm"
activate "$confirm"
xdotool key Return

step "the program ends"
deadline=$((SECONDS + 10))
while kill -0 "$app_pid" 2>/dev/null; do
    [ $SECONDS -ge $deadline ] && fail "the program was still running 10 s after Quit was confirmed"
    sleep 0.1
done
wait "$app_pid"
status=$?
app_pid=''
[ $status -eq 0 ] || fail "the program exited with status $status"
echo "PASS: the program ran from splash to Quit and exited with status 0"

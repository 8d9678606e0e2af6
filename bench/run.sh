#!/bin/sh
# Builds the benchmarks in a Release build (build-bench) and runs them all: first without a display,
# then on a real one. Arguments: [runs] [next-samples] go to bench_ui (`bench/run.sh 5 100` for a
# quick look), [display-runs] to bench/real_display.py (default 15; 0 leaves the real display
# out). The exit status is 0 when every target of both is met, 1 when one is missed, 2 when the
# measuring failed. With SORAMI_PLAIN_QT=1 the trainer takes the plain Qt way instead of its speed
# pieces (ui/FastPaths.h), which shows what they buy.
#
# The real-display benchmark brings its own Xvfb, openbox and session bus, and compares against
# Debian's kanatest: what it needs and is missing is installed from Debian's packages here.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
display_runs=${3:-15}

# The tools of the real-display benchmark, each with the Debian package that brings it. It runs on
# Debian's own Python, for which python3-xlib is installed.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
install_display_tools() {
    missing=""
    for pair in Xvfb:xvfb openbox:openbox dbus-daemon:dbus-daemon dbus-send:dbus-bin xdotool:xdotool \
        xprop:x11-utils xwininfo:x11-utils xlogo:x11-apps kanatest:kanatest python3:python3; do
        tool=${pair%%:*}
        package=${pair#*:}
        # kanatest installs into /usr/games, which is not on every PATH.
        if ! command -v "$tool" >/dev/null 2>&1 && [ ! -x "/usr/games/$tool" ]; then
            missing="$missing $package"
        fi
    done
    "$python" -c "import Xlib.ext.damage" 2>/dev/null || missing="$missing python3-xlib"
    [ -z "$missing" ] && return 0
    echo "installing for the real-display benchmark:$missing"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DSORAMI_BENCHMARKS=ON >/dev/null
cmake --build "$build" --parallel 2 --target bench_engine bench_ui bench_display_floor sorami

echo "== engine =="
QT_QPA_PLATFORM=offscreen "$build/bench/bench_engine"
echo
echo "== windows =="
status=0
QT_QPA_PLATFORM=offscreen "$build/bench/bench_ui" ${1:+"$1"} ${2:+"$2"} || status=$?

if [ "$display_runs" -gt 0 ]; then
    echo
    echo "== real display =="
    install_display_tools
    display_status=0
    "$python" "$root/bench/real_display.py" --build "$build" --runs "$display_runs" || display_status=$?
    # A failure to measure outweighs a missed target.
    if [ "$display_status" -gt "$status" ]; then
        status=$display_status
    fi
fi
exit "$status"

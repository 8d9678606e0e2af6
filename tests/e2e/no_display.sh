#!/usr/bin/env bash
# The built program started where there is no display to show it on: a message of its own
# and exit status 1, not Qt's abort. Once with no display named at all, once with an X
# display that nothing serves.
# usage: no_display.sh <program>
set -uo pipefail
program=${1:?program}
failed=0

check() {
    local what=$1 expect=$2
    shift 2
    local out status
    out=$(env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY "$@" "$program" 2>&1)
    status=$?
    if [ $status -ne 1 ]; then
        echo "FAIL $what: exit status $status, expected 1"; echo "$out"; failed=1
    elif ! grep -q "$expect" <<<"$out" || ! grep -q "ssh -X" <<<"$out"; then
        echo "FAIL $what: no clear message"; echo "$out"; failed=1
    elif grep -q "Reinstalling the application" <<<"$out"; then
        echo "FAIL $what: Qt's own abort message was shown"; echo "$out"; failed=1
    else
        echo "PASS $what"
    fi
}

check "no display named" "needs a desktop" -u DISPLAY
# A display number nothing listens on.
n=987
while [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
check "an X display nobody serves" "could not open its windows on the display \":$n\"" DISPLAY=":$n"
exit $failed

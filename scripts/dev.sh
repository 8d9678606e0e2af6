#!/usr/bin/env bash
# One entry point for a fresh Debian machine:
#   scripts/dev.sh run    install what is missing, build, start the trainer
#   scripts/dev.sh test   install what is missing, build, run the whole test suite headless
#   scripts/dev.sh sanitize   the whole test suite again, built with AddressSanitizer and
#                             UndefinedBehaviorSanitizer (build-asan/)
#   scripts/dev.sh memcheck   a whole learner session under valgrind memcheck (build-valgrind/)
# Packages are installed with apt-get, through sudo when not run as root.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"

build_packages=(cmake make g++ qt6-base-dev fonts-dejavu-core)
test_packages=(xvfb xauth xdotool x11-utils x11-xserver-utils x11-apps openbox metacity weston xwayland wmctrl imagemagick python3)
# The layout of the sources, checked in CI.
test_packages+=(clang-format)
# A real Japanese input method (ibus with Anthy) and the accessibility bus for the desktop
# checks of the input method and of what a screen reader reads, each on a private D-Bus
# session; the Japanese face the package recommends for a name written in kana.
test_packages+=(dbus ibus ibus-anthy at-spi2-core python3-pyatspi fonts-ipaexfont-gothic)
# Qt's GTK 3 platform theme: the look checks start the program on a dark GNOME desktop.
test_packages+=(qt6-gtk-platformtheme)
memcheck_packages=(valgrind)

install_missing() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing Debian packages: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() {
    local dir=$1; shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir" --parallel "$(nproc)"
}

case "${1:-}" in
run)
    install_missing "${build_packages[@]}"
    build build -DBUILD_TESTING=OFF
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "Built build/ui/sorami, but there is no display to show it on." >&2
        echo "Run it from a desktop session, or over ssh with X forwarding (ssh -X)." >&2
        exit 1
    fi
    exec build/ui/sorami
    ;;
test)
    install_missing "${build_packages[@]}" "${test_packages[@]}"
    build build-test -DBUILD_TESTING=ON -DSORAMI_WERROR=ON
    QT_QPA_PLATFORM=offscreen ctest --test-dir build-test --output-on-failure --timeout 600
    ;;
sanitize)
    install_missing "${build_packages[@]}" "${test_packages[@]}"
    build build-asan -DBUILD_TESTING=ON -DSORAMI_WERROR=ON -DSORAMI_SANITIZE=ON
    # Any finding ends the test that made it, with a stack. Qt and the libraries below it are
    # not instrumented; the few leaks they are known to make at exit are listed, by name, in
    # the suppressions file, and every other leak fails the test.
    export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:abort_on_error=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export LSAN_OPTIONS="suppressions=$here/tests/sanitizers/lsan.supp:print_suppressions=0"
    QT_QPA_PLATFORM=offscreen ctest --test-dir build-asan --output-on-failure --timeout 1200
    ;;
memcheck)
    install_missing "${build_packages[@]}" "${memcheck_packages[@]}"
    cmake -S . -B build-valgrind -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DSORAMI_WERROR=ON \
        -DSORAMI_VALGRIND=ON >/dev/null
    # Only the session program is checked here; the rest of the suite runs in the other builds.
    cmake --build build-valgrind --parallel "$(nproc)" --target sorami_session
    QT_QPA_PLATFORM=offscreen ctest --test-dir build-valgrind --output-on-failure -L valgrind
    ;;
*)
    echo "usage: $0 run|test|sanitize|memcheck" >&2
    exit 2
    ;;
esac

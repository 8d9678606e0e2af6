#!/usr/bin/env bash
# One entry point for a fresh Debian machine:
#   scripts/dev.sh run    install what is missing, build, start the trainer
#   scripts/dev.sh check  the fast loop: install what is missing for building, build, run the
#                         offscreen suite (CTest label offscreen: engine, pictures, windows on
#                         the offscreen platform, the soak, the program with no display; every
#                         test that needs no X server); no X server, no desktop packages
#   scripts/dev.sh test   install what is missing, build, run the whole test suite headless: the
#                         offscreen suite and the real-display checks (label desktop), side by side
#   scripts/dev.sh sanitize   the whole test suite again, built with AddressSanitizer and
#                             UndefinedBehaviorSanitizer (build-asan/)
#   scripts/dev.sh memcheck   a whole learner session under valgrind memcheck (build-valgrind/)
#   scripts/dev.sh artwork    install the artwork program's fonts, draw every picture again into
#                             resources/ and say, file by file, whether it is byte-identical to
#                             the committed one; exits non-zero when any file differs
# Packages are installed with apt-get, through sudo when not run as root.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"

build_packages=(cmake make g++ qt6-base-dev libxcb1-dev fonts-dejavu-core)
# The font system's configuration read on a thread of its own at start-up (ui/FastPaths.cpp):
# fontconfig's header, the library Qt itself reads fonts through.
build_packages+=(libfontconfig-dev)
test_packages=(xvfb xauth xdotool x11-utils x11-xserver-utils x11-apps openbox metacity weston xwayland wmctrl imagemagick python3)
# The layout of the sources and the Python checks' own faults, checked in CI.
test_packages+=(clang-format pyflakes3)
# A real Japanese input method (ibus with Anthy) and the accessibility bus for the desktop
# checks of the input method and of what a screen reader reads, each on a private D-Bus
# session; the Japanese face the package recommends for a name written in kana.
test_packages+=(dbus ibus ibus-anthy at-spi2-core python3-pyatspi fonts-ipaexfont-gothic)
# Qt's GTK 3 platform theme: the look checks start the program on a dark GNOME desktop.
test_packages+=(qt6-gtk-platformtheme)
# The Wayland checks: GNOME's compositor run headless (with XWayland), and Qt's Wayland platform
# for the program on Wayland itself under weston.
test_packages+=(mutter qt6-wayland)
# The window rules on the big desktops' window managers, each on a session bus of its own:
# KWin (with its Breeze decoration, without which it draws no frame), mutter and xfwm4.
test_packages+=(kwin-x11 kwin-style-breeze mutter xfwm4 dbus-daemon)
# The desktop checks' harness (tests/desktop/desktop.py) speaks to the X server through Debian's
# Xlib binding and to a desktop's session bus through Debian's D-Bus binding.
test_packages+=(python3-xlib python3-dbus)
memcheck_packages=(valgrind)
# The typefaces the artwork program draws with, by file path (tools/artwork/Fonts.cpp), and the
# image tools that tell a picture whose bytes changed whether its pixels did too.
artwork_packages=(fonts-noto-cjk fonts-noto-cjk-extra fonts-kouzan-mouhitsu fonts-dejavu-core git imagemagick)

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

# How many processors CTest may fill at once: all of them. A real-display check counts for two
# (PROCESSORS 2 in tests/desktop/CMakeLists.txt: its X server, window manager and the program are
# busy together), so a 15-core machine runs seven of them at once, and the offscreen tests fill the
# rest. Each check has its own X server, window manager, session bus, home and runtime folder;
# none runs serially. SORAMI_TEST_JOBS sets another level (a machine shared with other work).
test_jobs=${SORAMI_TEST_JOBS:-$(nproc)}

case "${1:-}" in
run)
    install_missing "${build_packages[@]}"
    # The program alone: no tests, no benchmarks, nothing else built.
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DSORAMI_BENCHMARKS=OFF >/dev/null
    cmake --build build --parallel "$(nproc)" --target sorami
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "Built build/ui/sorami, but there is no display to show it on." >&2
        echo "Run it from a desktop session, or over ssh with X forwarding (ssh -X)." >&2
        exit 1
    fi
    exec build/ui/sorami
    ;;
check)
    # Only what building needs: no offscreen test uses a package of test_packages.
    install_missing "${build_packages[@]}"
    # The same build folder as `test`, so that switching between the two rebuilds nothing; the
    # benchmarks are not built here (bench/run.sh builds them in a Release build of its own).
    build build-test -DBUILD_TESTING=ON -DSORAMI_WERROR=ON -DSORAMI_BENCHMARKS=OFF
    ctest --test-dir build-test --output-on-failure --timeout 300 -L offscreen -j "$test_jobs"
    ;;
test)
    install_missing "${build_packages[@]}" "${test_packages[@]}"
    build build-test -DBUILD_TESTING=ON -DSORAMI_WERROR=ON -DSORAMI_BENCHMARKS=OFF
    # The longest checks first (CTest orders by the times of the last run, kept in the build
    # folder), so that the run ends soon after the longest one.
    ctest --test-dir build-test --output-on-failure --timeout 1200 -j "$test_jobs"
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
    # The attacks from outside (label attacks) and the big desktops' window managers (label matrix)
    # run in the everyday suite only: half an hour there, about twice that instrumented, for the
    # same code paths the other desktop checks take here.
    # Side by side as in `test`, at half the level: an instrumented program is about twice as
    # busy and twice as big, and a check's own timeouts are the same.
    ctest --test-dir build-asan --output-on-failure --timeout 1200 -LE "attacks|matrix" \
        -j "$(((test_jobs + 1) / 2))"
    ;;
memcheck)
    install_missing "${build_packages[@]}" "${memcheck_packages[@]}"
    cmake -S . -B build-valgrind -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DSORAMI_WERROR=ON \
        -DSORAMI_VALGRIND=ON >/dev/null
    # Only the session program is checked here; the rest of the suite runs in the other builds.
    cmake --build build-valgrind --parallel "$(nproc)" --target sorami_session
    ctest --test-dir build-valgrind --output-on-failure -L valgrind
    ;;
artwork)
    install_missing "${build_packages[@]}" "${artwork_packages[@]}"
    if ! head=$(git rev-parse --verify -q --short HEAD); then
        echo "$here is not a git checkout: there are no committed pictures to compare with" >&2
        exit 2
    fi
    cmake -S . -B build-artwork -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
        -DSORAMI_BENCHMARKS=OFF >/dev/null
    cmake --build build-artwork --parallel "$(nproc)" --target sorami_artwork
    # Drawn into a folder of its own first, so that the files the program writes are known
    # exactly, then copied over resources/.
    drawn=$(mktemp -d)
    committed=$(mktemp -d)
    trap 'rm -rf "$drawn" "$committed"' EXIT
    export QT_QPA_PLATFORM=offscreen
    build-artwork/tools/artwork/sorami_artwork --out "$drawn"
    build-artwork/tools/artwork/sorami_artwork --out "$drawn" --scale 2
    total=0
    differing=0
    declare -A identical=()
    while IFS= read -r file; do
        total=$((total + 1))
        path=resources/$file
        folder=$(dirname "$path")
        identical[$folder]=${identical[$folder]:-0}
        if ! blob=$(git rev-parse --verify -q "$head:$path"); then
            echo "new:       $path (not in $head)"
            differing=$((differing + 1))
        elif [ "$(git hash-object --no-filters "$drawn/$file")" != "$blob" ]; then
            differing=$((differing + 1))
            case $file in
            *.bmp | *.png | *.jpg)
                # Same bytes or not, the same pixels? ImageMagick counts the pixels that differ.
                copy=$committed/$total.${file##*.}
                git cat-file blob "$blob" >"$copy"
                status=0
                pixels=$(compare -metric AE "$copy" "$drawn/$file" null: 2>&1) || status=$?
                case $status in
                0) echo "differs:   $path (the same pixels, stored differently)" ;;
                1) echo "differs:   $path (pixels that differ: $pixels)" ;;
                *) echo "differs:   $path (pixels not compared: $pixels)" ;;
                esac
                ;;
            *) echo "differs:   $path" ;;
            esac
        else
            identical[$folder]=$((identical[$folder] + 1))
        fi
        mkdir -p "$folder"
        cp "$drawn/$file" "$path"
    done < <(cd "$drawn" && find . -type f -printf '%P\n' | LC_ALL=C sort)
    # A committed picture the program no longer draws.
    while IFS= read -r path; do
        if [ ! -e "$drawn/${path#resources/}" ]; then
            echo "not drawn: $path (committed, but the artwork program no longer writes it)"
            differing=$((differing + 1))
        fi
    done < <(git ls-tree -r --name-only "$head" -- resources/kana resources/kana2x resources/artwork \
        resources/icons resources/KanaPictures.cmake)
    for folder in $(printf '%s\n' "${!identical[@]}" | LC_ALL=C sort); do
        echo "byte-identical to $head in $folder/: ${identical[$folder]} files"
    done
    if [ "$differing" -eq 0 ]; then
        echo "All $total files drawn into resources/ are byte-identical to the committed ones."
    else
        echo "$differing file(s) differ from the committed ones (listed above); the drawn ones are in" \
            "resources/ now, where git status shows them." >&2
        exit 1
    fi
    ;;
*)
    echo "usage: $0 run|check|test|sanitize|memcheck|artwork" >&2
    exit 2
    ;;
esac

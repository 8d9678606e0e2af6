#!/usr/bin/env bash
# Builds the Debian package, installs it with apt, checks the installed files, starts the
# installed program on a virtual X display until its splash window shows, and again on a
# Wayland compositor with no X server, then removes the package again. Exits non-zero with a
# message on the first failure.
#
#   bash scripts/check-package.sh
#
# Runs as root or as a user with sudo. Packages it needs are installed with apt-get when missing.
# The machine is left as it was found: the package, and anything apt pulled in with it, is
# removed again, and the X server and the program are stopped. The build stays in build-package/.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"

app_id=example.sorami.Sorami
package=sorami
window_title=':::Sorami [Hiragana and Katakana]:::'
icon_sizes=(32 48 64 128 256)
build_dir="$here/build-package"
wait_seconds=20

needed_packages=(cmake make g++ qt6-base-dev libxcb1-dev file dpkg-dev xvfb x11-utils desktop-file-utils appstream lintian)
# The desktop checks' harness, which brings the X display (tests/desktop/desktop.py).
needed_packages+=(python3-xlib)
# A Wayland compositor with no X server at all, for the start on a Wayland-only session.
needed_packages+=(weston)

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
# Wait for another apt or dpkg run to finish rather than fail on its lock.
apt=("${sudo[@]}" env LC_ALL=C apt-get -o DPkg::Lock::Timeout=300)
export DEBIAN_FRONTEND=noninteractive

step() { printf '\n== %s\n' "$*"; }
fail() { printf '\ncheck-package: FAILED: %s\n' "$*" >&2; exit 1; }

is_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

install_missing() {
    local missing=()
    for p in "$@"; do is_installed "$p" || missing+=("$p"); done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing Debian packages: ${missing[*]}"
    "${apt[@]}" update -qq
    "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
}

# --- cleanup, whatever happens --------------------------------------------------------------
work=$(mktemp -d)
app_pid=
weston_pid=
added_packages=()

cleanup() {
    local rc=$?
    set +e
    if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
        kill "$app_pid" 2>/dev/null
        for _ in 1 2 3 4 5 6 7 8 9 10; do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.5; done
        kill -KILL "$app_pid" 2>/dev/null
    fi
    if [ -n "$weston_pid" ] && kill -0 "$weston_pid" 2>/dev/null; then
        kill "$weston_pid" 2>/dev/null
        wait "$weston_pid" 2>/dev/null
    fi
    if [ ${#added_packages[@]} -gt 0 ]; then
        step "Removing ${added_packages[*]}"
        "${apt[@]}" remove -y -qq "${added_packages[@]}" >/dev/null ||
            { echo "check-package: could not remove ${added_packages[*]}" >&2; rc=1; }
    fi
    rm -rf "$work"
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# --- build --------------------------------------------------------------------------------
step "Checking the tools"
install_missing "${needed_packages[@]}"

if is_installed "$package"; then
    fail "the package '$package' is already installed here; remove it first (apt-get remove $package), this check installs and removes its own build"
fi

step "Building the package (Release, $build_dir)"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null ||
    fail "cmake could not configure the build"
cmake --build "$build_dir" --parallel "$(nproc)" || fail "the build failed"
rm -f "$build_dir"/"$package"_*.deb
(cd "$build_dir" && cpack -G DEB) || fail "cpack could not make the Debian package"

debs=("$build_dir"/"$package"_*.deb)
{ [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ]; } || fail "expected one ${package}_*.deb in $build_dir, found: ${debs[*]}"
deb=${debs[0]}
echo "Built $deb"

step "Checking the package with lintian"
# Debian's own checks of a binary package: its control fields, file modes, the manual page as
# man renders it, the menu entry. An error or a warning fails the check.
lintian --fail-on error,warning "$deb" || fail "lintian finds errors or warnings in $deb"

step "Checking the package's contents"
expected="$work/expected" actual="$work/actual"
{
    echo "./usr/bin/sorami"
    echo "./usr/share/applications/$app_id.desktop"
    echo "./usr/share/metainfo/$app_id.metainfo.xml"
    echo "./usr/share/man/man1/sorami.1.gz"
    echo "./usr/share/doc/$package/copyright"
    echo "./usr/share/doc/$package/changelog.gz"
    for n in "${icon_sizes[@]}"; do echo "./usr/share/icons/hicolor/${n}x${n}/apps/$app_id.png"; done
} | sort >"$expected"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort >"$actual"
diff -u "$expected" "$actual" >"$work/contents.diff" || {
    cat "$work/contents.diff" >&2
    fail "the package does not hold exactly the program and its desktop, metainfo, icon and doc files (diff above: - missing, + unexpected)"
}
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "Recommends: $recommends"
grep -Eq "(^|, )fonts-ipaexfont-gothic( |,|$)" <<<"$recommends" ||
    fail "the package does not recommend a face for names written in kana (fonts-ipaexfont-gothic)"
# Qt's Wayland platform is a plugin that no linked library names.
for lib in libqt6widgets6 libc6 qt6-wayland; do
    grep -Eq "(^|, )$lib( |,|$)" <<<"$depends" ||
        fail "the package does not depend on $lib"
done

# --- install ------------------------------------------------------------------------------
step "Installing it with apt"
install_log="$work/apt-install.log"
if ! "${apt[@]}" install -y "$deb" >"$install_log" 2>&1; then
    # Stale package lists can make a dependency unavailable; refresh once and try again.
    "${apt[@]}" update -qq
    "${apt[@]}" install -y "$deb" >"$install_log" 2>&1 || true
fi
# What this install added, from apt's own account of it (other programs may be installing
# packages at the same time; only these are ours to remove).
mapfile -t added_packages < <(
    awk '/^The following NEW packages will be installed:/ { on = 1; next }
         on && /^  / { for (i = 1; i <= NF; i++) print $i; next }
         { on = 0 }' "$install_log" | while read -r p; do is_installed "$p" && echo "$p"; done)
is_installed "$package" || { cat "$install_log" >&2; fail "apt-get could not install $deb"; }
echo "apt installed: ${added_packages[*]}"

program=$(command -v sorami || true)
[ "$program" = /usr/bin/sorami ] || fail "the installed program is not found on PATH as /usr/bin/sorami (found '${program:-nothing}')"

step "Validating the installed desktop entry and metainfo"
desktop_file=/usr/share/applications/$app_id.desktop
metainfo_file=/usr/share/metainfo/$app_id.metainfo.xml
desktop-file-validate "$desktop_file" || fail "desktop-file-validate rejects $desktop_file"
appstreamcli validate --no-net "$metainfo_file" || fail "appstreamcli rejects $metainfo_file"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop_file")
[ "$(command -v "$exec_name")" = "$program" ] || fail "the desktop entry's Exec=$exec_name does not start $program"
icon_name=$(sed -n 's/^Icon=//p' "$desktop_file")
for n in "${icon_sizes[@]}"; do
    icon=/usr/share/icons/hicolor/${n}x${n}/apps/$icon_name.png
    [ -f "$icon" ] || fail "the desktop entry's icon '$icon_name' has no ${n}x${n} picture ($icon)"
    file -b "$icon" | grep -q "^PNG image data, $n x $n," ||
        fail "$icon is not a ${n}x${n} PNG: $(file -b "$icon")"
done
echo "desktop entry, metainfo and ${#icon_sizes[@]} icon sizes are in place"

# --- run ----------------------------------------------------------------------------------
step "Starting the installed program on a virtual X display"
# On a private X desktop of the desktop checks' harness (tests/desktop/desktop.py run: an Xvfb
# of its own found with -displayfd, without a window manager), which runs the function below with
# DISPLAY set and stops whatever was started on the desktop when it returns.
on_x_display() {
    set -euo pipefail
    echo "X display $DISPLAY"
    # The installed program, with the system's Qt and the X11 platform plugin, nothing borrowed
    # from the build tree or from a test environment.
    env -u LD_LIBRARY_PATH -u QT_PLUGIN_PATH -u QT_QPA_PLATFORM_PLUGIN_PATH -u WAYLAND_DISPLAY \
        QT_QPA_PLATFORM=xcb "$program" >"$work/program.log" 2>&1 &
    app_pid=$!
    trap 'kill "$app_pid" 2>/dev/null || true' EXIT

    shown=
    for _ in $(seq 1 $((wait_seconds * 4))); do
        if ! kill -0 "$app_pid" 2>/dev/null; then
            wait "$app_pid" && status=0 || status=$?
            app_pid=
            cat "$work/program.log" >&2
            fail "the installed program ended (exit status $status) before its splash window showed"
        fi
        # Hidden windows may already exist with the same caption: only a mapped, viewable one counts.
        for id in $(xwininfo -root -tree 2>/dev/null | grep -F "\"$window_title\"" | awk '{ print $1 }'); do
            if xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable"; then
                shown=$(xwininfo -id "$id" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
                break 2
            fi
        done
        sleep 0.25
    done
    [ -n "$shown" ] || { cat "$work/program.log" >&2; fail "no window \"$window_title\" showed within $wait_seconds s"; }
    echo "the splash window \"$window_title\" shows ($shown)"

    step "Checking the program's loaded libraries and fonts against the package's dependencies"
    # Plugins and fonts are loaded at run time, where dpkg-shlibdeps cannot see them: every library
    # and font file the running program has mapped must come from a package that installing sorami
    # brings along.
    # Only dependencies that hold on every system count, not alternatives ("a | b") or virtual
    # packages, which another system may satisfy differently.
    # Used when present, not needed (only these packages themselves, not what they depend on):
    #  - libXcursor (and libXrender, which it links), which Qt's X11 plugin opens for themed mouse
    #    pointers; without it Qt falls back to the X server's own cursors;
    #  - the condensed DejaVu faces, which Qt takes for a text drawn narrower to fit its place;
    #    without them Qt narrows the regular face itself;
    #  - the recommended Japanese face, for a name written in kana.
    optional_packages=(libxcursor1 libxrender1 fonts-dejavu-extra fonts-ipaexfont-gothic)
    closure="$work/closure"
    {
        apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
            --no-breaks --no-replaces --no-enhances "$package" 2>/dev/null |
            awk -v roots="$package" '
                /^[^ ]/ { pkg = $1; sub(/:[a-z0-9]+$/, "", pkg); alt = 0; next }
                /^ *\|(Pre)?Depends: / { alt = 1; next }
                /^ *(Pre)?Depends: / {
                    if (!alt && $2 !~ /^</) { dep = $2; sub(/:[a-z0-9]+$/, "", dep); edges[pkg] = edges[pkg] " " dep }
                    alt = 0
                }
                END {
                    n = split(roots, queue, " ")
                    for (i = 1; i <= n; i++) seen[queue[i]] = 1
                    for (i = 1; i <= n; i++) {
                        m = split(edges[queue[i]], deps, " ")
                        for (j = 1; j <= m; j++) if (!(deps[j] in seen)) { seen[deps[j]] = 1; queue[++n] = deps[j] }
                    }
                    for (p in seen) print p
                }'
        printf '%s\n' "${optional_packages[@]}"
    } | sort -u >"$closure"
    awk '$6 ~ /\.so(\.|$)|\.(ttf|otf|pfb)$/ { print $6 }' "/proc/$app_pid/maps" | sort -u >"$work/loaded"
    unprovided=()
    while read -r lib; do
        owner=$(dpkg -S "$lib" 2>/dev/null || dpkg -S "${lib#/usr}" 2>/dev/null || true)
        owner=${owner%%: *}
        owner=${owner%%:*}
        if [ -z "$owner" ]; then
            unprovided+=("$lib (no package)")
        elif ! grep -Fxq "$owner" "$closure"; then
            unprovided+=("$lib ($owner)")
        fi
    done <"$work/loaded"
    if [ ${#unprovided[@]} -gt 0 ]; then
        printf '  %s\n' "${unprovided[@]}" >&2
        fail "the running program uses files that the package's dependencies do not bring in (above)"
    fi
    echo "all $(grep -c '\.so' "$work/loaded") libraries and $(grep -vc '\.so' "$work/loaded") font files the program has loaded come with the package's dependencies"

    step "Ending the program"
    kill "$app_pid"
    for _ in $(seq 1 20); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.25; done
    if kill -0 "$app_pid" 2>/dev/null; then
        fail "the program did not end within 5 s of SIGTERM"
    fi
    wait "$app_pid" 2>/dev/null || true
    app_pid=
    trap - EXIT
}
export -f on_x_display step fail
export program window_title package wait_seconds work
python=/usr/bin/python3
[ -x "$python" ] || python=python3
"$python" tests/desktop/desktop.py run --wm none --workdir "$work/x" -- bash -c on_x_display ||
    exit 1

step "Starting the installed program on a Wayland session with no X server"
# weston's headless backend, with no XWayland; the program finds it through WAYLAND_DISPLAY
# alone (no DISPLAY), as on a Wayland-only desktop. Its Wayland requests, which the client
# library prints with WAYLAND_DEBUG, tell that it made its window and drew into it.
mkdir -m 700 "$work/wayland-runtime"
socket=wayland-check-$$
env -u DISPLAY XDG_RUNTIME_DIR="$work/wayland-runtime" \
    weston --backend=headless-backend.so --socket="$socket" --idle-time=0 >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 1 80); do
    [ -S "$work/wayland-runtime/$socket" ] && break
    kill -0 "$weston_pid" 2>/dev/null || { cat "$work/weston.log" >&2; fail "weston did not start"; }
    sleep 0.25
done
[ -S "$work/wayland-runtime/$socket" ] || fail "weston made no socket within 20 s"
env -u DISPLAY -u LD_LIBRARY_PATH -u QT_PLUGIN_PATH -u QT_QPA_PLATFORM -u QT_QPA_PLATFORM_PLUGIN_PATH \
    XDG_RUNTIME_DIR="$work/wayland-runtime" WAYLAND_DISPLAY="$socket" WAYLAND_DEBUG=client \
    "$program" >"$work/program-wayland.log" 2>&1 &
app_pid=$!
titled=
for _ in $(seq 1 $((wait_seconds * 4))); do
    if ! kill -0 "$app_pid" 2>/dev/null; then
        wait "$app_pid" && status=0 || status=$?
        app_pid=
        grep -v '^\[' "$work/program-wayland.log" >&2
        fail "on Wayland the installed program ended (exit status $status) before its splash window showed"
    fi
    if grep -Fq "xdg_toplevel@" "$work/program-wayland.log" &&
        grep -Fq ".set_title(\"$window_title\")" "$work/program-wayland.log" &&
        grep -Eq 'wl_surface@[0-9]+\.attach\(wl_buffer@' "$work/program-wayland.log"; then
        titled=yes
        break
    fi
    sleep 0.25
done
[ -n "$titled" ] || { tail -n 40 "$work/program-wayland.log" >&2; fail "on Wayland no window \"$window_title\" was drawn within $wait_seconds s"; }
echo "on Wayland the splash window \"$window_title\" is made and drawn"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=
kill "$weston_pid"
wait "$weston_pid" 2>/dev/null || true
weston_pid=

step "Removing the package"
"${apt[@]}" remove -y -qq "${added_packages[@]}" >/dev/null || fail "apt-get could not remove ${added_packages[*]}"
added_packages=()
is_installed "$package" && fail "$package is still installed after apt-get remove"
for f in "$program" "$desktop_file" "$metainfo_file"; do
    [ ! -e "$f" ] || fail "$f is still there after removing the package"
done

printf '\ncheck-package: OK (%s)\n' "$(basename "$deb")"

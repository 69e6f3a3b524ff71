#!/usr/bin/env bash
# Installs what a command needs from Debian's packages, then builds the game and starts it, or
# tests it. Serves Debian 13 (trixie) and Debian 12 (bookworm), and picks the package names
# that differ. The builds are CMakePresets.json's (fuzz/CMakePresets.json's for the fuzz target).
#   ./build.sh play   build and start the game (the game's packages only, no tests)
#   ./build.sh test   build and run every test headless
#   ./build.sh package   build the Debian package, check it, install, start and remove it
#   ./build.sh bench [--short]   build and run the performance benchmark (--short: briefly)
#   ./build.sh sanitize   build every test with AddressSanitizer and UBSan in build-asan, run them
#   ./build.sh fuzz [--short]   build the rules' fuzz target in build-fuzz, run it (--short: 60 s)
set -euo pipefail
cd "$(dirname "$0")"
command=${1:-play}

# Debian's release number, or nothing on a system that names none (testing, derivatives).
release=$(. /etc/os-release 2>/dev/null && echo "${VERSION_ID:-}")

# What each need takes from Debian. The game: its build tools, Qt with its platform headers,
# fontconfig and xcb, which it asks before and beside Qt; at run time its font, sound library
# and theme, and Qt's Wayland platform (without it a Wayland desktop runs the game through
# XWayland). Qt's development package brings Xlib's headers and Qt Test's library along.
game=(
    cmake ninja-build g++ qt6-base-dev qt6-base-private-dev libxkbcommon-dev libfontconfig-dev
    libxcb1-dev
    fonts-ipafont-gothic libcanberra0 sound-theme-freedesktop qt6-wayland
)
# The tests besides: the X servers, window managers and compositors they start, XTest's input,
# the GTK theme and a second font that some of them pin, and the sound library's PulseAudio
# driver, which the package recommends and which the bell must get past where no server runs.
tests=(
    xvfb xauth libx11-dev libxtst-dev qt6-gtk-platformtheme openbox fluxbox fonts-dejavu-core
    weston x11-utils wmctrl xdotool mutter dbus-daemon sway cage xwayland libcanberra-pulse
)
# The Debian package's tools and checks, and the private X server its installed game starts on.
package=(desktop-file-utils appstream lintian dpkg-dev file xvfb xauth xdotool)
# The benchmark besides the tests, whose servers it runs on, and its plain Wayland client's
# library and the window protocol it speaks.
bench=(libbenchmark-dev libwayland-dev wayland-protocols)
# The sanitizers' run-time libraries.
sanitize=(libasan8 libubsan1)
# The fuzz target needs no toolkit: clang and its fuzzer's runtime, which Debian 12 names by
# clang's version and later releases by its default.
fuzz=(cmake ninja-build clang)
if [ "$release" = 12 ]; then
    fuzz+=(libclang-rt-14-dev)
else
    fuzz+=(libclang-rt-dev)
fi

# Installs every package of the needs named that is not installed yet.
install_packages() {
    local need list name missing=() sudo=()
    for need in "$@"; do
        list="$need[@]"
        for name in "${!list}"; do
            if ! dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed'; then
                missing+=("$name")
            fi
        done
    done
    ((${#missing[@]})) || return 0
    echo "Installing: ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then
        # Root needs no sudo, which a minimal system may not have.
        if ! command -v sudo >/dev/null; then
            echo "build.sh: installing these needs root: run it as root, or install sudo" >&2
            exit 1
        fi
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

case "$command" in
play)
    install_packages game
    # In build/ as the tests build the game, so that a later `./build.sh test` builds only
    # the tests; only the game is built.
    cmake --preset game
    cmake --build --preset game
    exec build/app/picorado
    ;;
test)
    install_packages game tests
    cmake --preset tests
    cmake --build --preset tests
    ctest --preset tests -j "$(nproc)"
    ;;
package)
    install_packages game package
    packaging/package.sh
    ;;
bench)
    install_packages game tests bench
    cmake --preset tests
    cmake --build --preset tests
    bench/run.sh build "${@:2}"
    ;;
sanitize)
    install_packages game tests sanitize
    # Any memory fault, leak or undefined behaviour (float to int overflow included) fails the
    # test it happens in. Leaks are suppressed only inside named system libraries. LeakSanitizer's
    # own tracer now and then dies at a test's exit ("Tracer caught signal 11", about one test in
    # a few hundred on a loaded machine): the preset runs a failed test once more, and one that
    # fails for a fault fails both times.
    cmake --preset sanitizers
    cmake --build --preset sanitizers
    ctest --preset sanitizers -j "$(nproc)"
    ;;
fuzz)
    install_packages fuzz
    seconds=1800
    if [ "${2:-}" = --short ]; then
        seconds=60
    fi
    (cd fuzz && cmake --preset fuzzing && cmake --build --preset fuzzing)
    mkdir -p build-fuzz/corpus
    build-fuzz/fuzz_play -max_total_time="$seconds" -max_len=4096 -timeout=30 build-fuzz/corpus
    ;;
*)
    echo "usage: $0 play|test|sanitize|fuzz [--short]|bench [--short]|package" >&2
    exit 2
    ;;
esac

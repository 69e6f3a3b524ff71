#!/usr/bin/env bash
# Installs what the game needs from Debian's packages, builds it, then starts it or tests it.
# Serves Debian 13 (trixie) and Debian 12 (bookworm), and picks the package names that differ.
#   ./build.sh play   build and start the game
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

# What building, playing and testing need: the game's build tools and Qt, its run-time
# font, sound library and theme, and Qt's Wayland platform (without it a Wayland desktop runs
# the game through XWayland); then what only the tests use.
packages=(
    cmake ninja-build g++ qt6-base-dev libfontconfig-dev
    fonts-ipafont-gothic libcanberra0 sound-theme-freedesktop
    qt6-wayland
    libxkbcommon-dev qt6-base-private-dev
    xvfb xauth libx11-dev libxtst-dev qt6-gtk-platformtheme openbox fluxbox fonts-dejavu-core
    weston x11-utils wmctrl xdotool mutter dbus-daemon sway cage xwayland
)
# What the other commands need besides.
case "$command" in
package)
    packages+=(desktop-file-utils appstream lintian dpkg-dev file xdotool)
    ;;
bench)
    packages+=(libbenchmark-dev weston qt6-wayland libx11-dev libwayland-dev wayland-protocols)
    ;;
sanitize)
    packages+=(libasan8 libubsan1)
    ;;
fuzz)
    # Debian 12 names the fuzzer's runtime by clang's version; later releases by its default.
    if [ "$release" = 12 ]; then
        packages+=(clang libclang-rt-14-dev)
    else
        packages+=(clang libclang-rt-dev)
    fi
    ;;
esac

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    if [ "$(id -u)" -eq 0 ]; then
        # Root needs no sudo, which a minimal system may not have.
        sudo=()
    elif command -v sudo >/dev/null; then
        sudo=(sudo)
    else
        echo "build.sh: installing these needs root: run it as root, or install sudo" >&2
        exit 1
    fi
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

case "$command" in
play)
    # Tests on as for `test`, so that the two share one configuration; only the game is built.
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
    cmake --build build --target picorado
    exec build/app/picorado
    ;;
test)
    # On even where a source install configured build/ without the tests.
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
    cmake --build build
    ctest --test-dir build --output-on-failure -j "$(nproc)"
    ;;
package)
    packaging/package.sh
    ;;
bench)
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
    cmake --build build
    bench/run.sh build "${@:2}"
    ;;
sanitize)
    # Any memory fault, leak or undefined behaviour (float to int overflow included) fails the
    # test it happens in. Leaks are suppressed only inside named system libraries.
    flags="-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer -fno-sanitize-recover=all"
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
        -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags"
    cmake --build build-asan
    # LeakSanitizer's own tracer now and then dies at a test's exit ("Tracer caught signal 11",
    # about one test in a few hundred on a loaded machine): a failed test runs once more, and
    # one that fails for a fault fails both times.
    ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1 \
    LSAN_OPTIONS="suppressions=$PWD/tests/lsan-system.supp:print_suppressions=0" \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir build-asan --output-on-failure -j "$(nproc)" --repeat until-pass:2
    ;;
fuzz)
    seconds=1800
    if [ "${2:-}" = --short ]; then
        seconds=60
    fi
    cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++
    cmake --build build-fuzz
    mkdir -p build-fuzz/corpus
    build-fuzz/fuzz_play -max_total_time="$seconds" -max_len=4096 -timeout=30 build-fuzz/corpus
    ;;
*)
    echo "usage: $0 play|test|sanitize|fuzz [--short]|bench [--short]|package" >&2
    exit 2
    ;;
esac

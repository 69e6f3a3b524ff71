#!/usr/bin/env bash
# Installs what the game needs from Debian's packages, builds it, then starts it or tests it.
#   ./build.sh play   build and start the game
#   ./build.sh test   build and run every test headless
set -euo pipefail
cd "$(dirname "$0")"
command=${1:-play}

# What building, playing and testing need.
packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libxkbcommon-dev
    fonts-ipafont-gothic
    xvfb xauth libx11-dev libxtst-dev qt6-gtk-platformtheme
)
# What the other commands need besides.
case "$command" in
esac

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
if ((${#missing[@]})); then
    sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

case "$command" in
play)
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build build
    exec build/app/picorado
    ;;
test)
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build build
    ctest --test-dir build --output-on-failure -j "$(nproc)"
    ;;
*)
    echo "usage: $0 play|test" >&2
    exit 2
    ;;
esac

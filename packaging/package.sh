#!/usr/bin/env bash
# Builds the Debian package and checks it the way a player meets it: lintian, then install it,
# start the installed game in a private X server until its title window shows, remove it.
# Run through ./build.sh package, which installs the tools it needs.
set -euo pipefail
cd "$(dirname "$0")/.."
# The package preset's folder (CMakePresets.json).
build=build-pkg
# Installing the package needs root; root itself needs no sudo, which a minimal system may
# not have.
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "package: installing the package needs root: run it as root, or install sudo" >&2
        exit 1
    fi
    sudo=(sudo)
fi
# How long the installed game may take to show its title window, in seconds.
start_limit=30

desktop-file-validate packaging/io.github.picorado.picorado.desktop
# AppStream 1.0 (Debian 13) warns of a missing homepage, and the game has none to give; 0.16
# (Debian 12) has no such check, and refuses to override a check it does not know. lintian
# runs the same validation with no way to override one check: there the metadata has been
# validated here instead, every other check in force.
overrides=()
lintian_skips=()
if [ "$(appstreamcli --version | sed -n 's/.*version: *\([0-9]*\)\..*/\1/p')" -ge 1 ]; then
    overrides=(--override=url-homepage-missing=info)
    lintian_skips=(--suppress-tags appstream-metadata-validation-failed)
fi
appstreamcli validate --no-net "${overrides[@]}" packaging/io.github.picorado.picorado.metainfo.xml

# Only what the package holds is built, without the tests; the install step then builds
# nothing more.
cmake --preset package
cmake --build --preset package
rm -f "$build"/picorado_*.deb
(cd "$build" && cpack -G DEB)
deb=$(echo "$build"/picorado_*.deb)
dpkg-deb --info "$deb"
lintian --fail-on error,warning --info "${lintian_skips[@]}" "$deb"

installed=
remove() {
    if [ -n "$installed" ]; then
        "${sudo[@]}" dpkg -r picorado
        installed=
    fi
}
trap remove EXIT
"${sudo[@]}" dpkg -i "$deb"
installed=yes

for size in 16 22 24 32 48 64 128 256; do
    icon=/usr/share/icons/hicolor/${size}x${size}/apps/picorado.png
    file "$icon" | grep -q "PNG image data, $size x $size," || {
        echo "package: $icon is not a $size × $size PNG" >&2
        exit 1
    }
done

# The installed game, started as a desktop would start it, until its title window is mapped.
env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash -c '
    /usr/games/picorado &
    game=$!
    found=0
    # By the process, not the caption, so that no locale setting can stand in the way.
    if timeout "$1" xdotool search --sync --onlyvisible --pid "$game" >/dev/null; then
        found=1
    fi
    kill "$game" 2>/dev/null || true
    wait "$game" 2>/dev/null || true
    [ "$found" = 1 ] && echo "package: the installed game showed its title window"
' bash "$start_limit"

remove
if dpkg-query -W -f='${Status}' picorado 2>/dev/null | grep -q 'install ok installed' \
    || [ -e /usr/games/picorado ] || [ -e /usr/share/applications/io.github.picorado.picorado.desktop ]; then
    echo "package: picorado was not removed cleanly" >&2
    exit 1
fi
echo "package: built, checked, installed, started and removed cleanly"

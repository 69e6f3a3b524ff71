#!/usr/bin/env bash
# Started where no display can be opened, the game says so in one line, with the platform
# asked for and Qt's own reason where there is one, and exits with 1.
set -u
game=$1
runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
# check WORDS... -- ENVIRONMENT...: the one line holds every word.
check() {
    local words=() err status word
    while [ "$1" != -- ]; do
        words+=("$1")
        shift
    done
    shift
    err=$(env "$@" XDG_RUNTIME_DIR="$runtime" "$game" 2>&1 >/dev/null)
    status=$?
    if [ "$status" -ne 1 ] || [ "$(printf '%s\n' "$err" | wc -l)" -ne 1 ] || [[ "$err" != picorado:* ]]; then
        echo "with $*: status $status, said: $err"
        return 1
    fi
    for word in "${words[@]}"; do
        if [[ "$err" != *"$word"* ]]; then
            echo "with $*: no \"$word\" in: $err"
            return 1
        fi
    done
}
check xvfb-run -- -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM &&
    check :9999 -- -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:9999 &&
    check QT_QPA_PLATFORM=xcb :9999 -- -u WAYLAND_DISPLAY DISPLAY=:9999 QT_QPA_PLATFORM=xcb &&
    # Asked for by name on a desktop that is there: what failed is the platform asked for.
    check QT_QPA_PLATFORM=nonesuch '"nonesuch"' -- DISPLAY=:0 QT_QPA_PLATFORM=nonesuch &&
    check QT_QPA_PLATFORM=wayland wl_display -- DISPLAY=:0 WAYLAND_DISPLAY=none QT_QPA_PLATFORM=wayland &&
    echo "1 passed, 0 failed"

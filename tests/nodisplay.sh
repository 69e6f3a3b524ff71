#!/usr/bin/env bash
# Started where no display can be opened, the game says so in one line and exits with 1.
set -u
game=$1
check() {
    local err status
    err=$(env "$@" "$game" 2>&1 >/dev/null)
    status=$?
    if [ "$status" -ne 1 ] || [ "$(printf '%s\n' "$err" | wc -l)" -ne 1 ] || [[ "$err" != picorado:* ]]; then
        echo "with $*: status $status, said: $err"
        return 1
    fi
}
check -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM &&
    check -u WAYLAND_DISPLAY DISPLAY=:9999 QT_QPA_PLATFORM=xcb &&
    echo "1 passed, 0 failed"

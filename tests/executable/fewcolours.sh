#!/usr/bin/env bash
# Started on an X display of 8-bit colours, which Qt cannot draw on, the game says so in one
# line and exits with 1: no crash, and no empty windows left open.
set -u
game=$1
runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
err=$(env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$runtime" timeout 20 "$game" 2>&1 >/dev/null)
status=$?
if [ "$status" -ne 1 ] || [ "$(printf '%s\n' "$err" | wc -l)" -ne 1 ] || [[ "$err" != picorado:*8-bit* ]]; then
    echo "status $status, said: $err"
    echo "0 passed, 1 failed"
    exit 1
fi
echo "1 passed, 0 failed"

#!/usr/bin/env bash
# On the offscreen platform, with no display at all, the game starts and plays on until it is
# ended.
set -u
game=$1
runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
# How long the game must keep running, in seconds.
seconds=3
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime" \
    timeout "$seconds" "$game"
status=$?
# timeout's status for a program it had to end.
if [ "$status" -ne 124 ]; then
    echo "offscreen: the game ended with status $status within $seconds s"
    exit 1
fi
echo "1 passed, 0 failed"

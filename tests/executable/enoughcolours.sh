#!/usr/bin/env bash
# Started on an X display of 15-bit colours, the fewest Qt draws on, the game shows its title
# window and says nothing.
set -u
game=$1
runtime=$(mktemp -d)
chmod 700 "$runtime"
said=$runtime/said
trap 'rm -rf "$runtime"' EXIT
env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$runtime" "$game" 2>"$said" >/dev/null &
pid=$!
# A loaded machine may take long to show it.
timeout 20 xdotool search --sync --onlyvisible --pid "$pid" >/dev/null 2>&1
shown=$?
kill -0 "$pid" 2>/dev/null
running=$?
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
if [ "$shown" -ne 0 ] || [ "$running" -ne 0 ] || [ -s "$said" ]; then
    echo "window shown: $((shown == 0)), still running: $((running == 0)), said: $(cat "$said")"
    echo "0 passed, 1 failed"
    exit 1
fi
echo "1 passed, 0 failed"

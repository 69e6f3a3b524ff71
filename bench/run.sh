#!/usr/bin/env bash
# Runs the benchmark on private servers: an Xvfb for X11 and two headless westons (with their
# pixman renderer: the default renders nothing and is no fair measure) for Wayland, one at
# scale 1 and one at scale 2.
#   bench/run.sh BUILD_DIR [--short]
set -euo pipefail
build=$1
shift

runtime=$(mktemp -d)
chmod 700 "$runtime"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$runtime"
}
trap cleanup EXIT

# Wide enough that the raw Xlib window sits right of every game window.
exec 3>"$runtime/display"
Xvfb -displayfd 3 -screen 0 2200x1200x24 -nolisten tcp >"$runtime/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do
    [ -s "$runtime/display" ] && break
    sleep 0.1
done
display=$(head -n1 "$runtime/display")
if [ -z "$display" ]; then
    echo "bench: Xvfb did not start" >&2
    cat "$runtime/xvfb.log" >&2
    exit 1
fi

# One weston showing its output at scale 1, another at scale 2, both 1280 × 1024 in layout pixels.
start_weston() {
    local socket=$1 scale=$2
    XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --use-pixman \
        --width=$((1280 * scale)) --height=$((1024 * scale)) --scale="$scale" --idle-time=0 --socket="$socket" \
        >"$runtime/$socket.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        [ -S "$runtime/$socket" ] && break
        sleep 0.1
    done
    if [ ! -S "$runtime/$socket" ]; then
        echo "bench: weston did not start" >&2
        cat "$runtime/$socket.log" >&2
        exit 1
    fi
}
start_weston wayland-bench 1
start_weston wayland-bench-x2 2

env -u WAYLAND_DISPLAY DISPLAY=":$display" XDG_RUNTIME_DIR="$runtime" \
    BENCH_WAYLAND_DISPLAY=wayland-bench BENCH_WAYLAND_DISPLAY_X2=wayland-bench-x2 \
    "$build/bench/picorado-bench" "$@"

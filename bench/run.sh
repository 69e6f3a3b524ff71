#!/usr/bin/env bash
# Runs the benchmark on private servers: an Xvfb for X11 and a headless weston (with its
# pixman renderer: its default renders nothing and is no fair measure) for Wayland.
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

socket=wayland-bench
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --use-pixman \
    --width=1280 --height=1024 --idle-time=0 --socket=$socket >"$runtime/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    [ -S "$runtime/$socket" ] && break
    sleep 0.1
done
if [ ! -S "$runtime/$socket" ]; then
    echo "bench: weston did not start" >&2
    cat "$runtime/weston.log" >&2
    exit 1
fi

env -u WAYLAND_DISPLAY DISPLAY=":$display" XDG_RUNTIME_DIR="$runtime" BENCH_WAYLAND_DISPLAY=$socket \
    "$build/bench/picorado-bench" "$@"

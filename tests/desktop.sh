#!/usr/bin/env bash
# Runs one command on a private desktop that this script starts and stops around it:
#   tests/desktop.sh weston COMMAND [ARGS...]    headless weston (pixman renderer), Qt on Wayland
#   tests/desktop.sh openbox COMMAND [ARGS...]   Xvfb with the openbox window manager, Qt on X11
#   tests/desktop.sh fluxbox COMMAND [ARGS...]   Xvfb with fluxbox, which carries out another
#                                                program's resize of a window of fixed size
#   tests/desktop.sh bare COMMAND [ARGS...]      Xvfb with no window manager at all
#   tests/desktop.sh mutter COMMAND [ARGS...]    GNOME's compositor, headless, Qt on Wayland
#   tests/desktop.sh cage COMMAND [ARGS...]      the kiosk compositor cage, headless, Qt on Wayland
#   tests/desktop.sh sway COMMAND [ARGS...]      sway, headless, with two outputs: HEADLESS-1 at
#                                                scale 1, HEADLESS-2 at scale 2 to its right;
#                                                SWAYSOCK lets the command use swaymsg
# The command sees only its own server: a private XDG_RUNTIME_DIR, and DISPLAY or
# WAYLAND_DISPLAY with QT_QPA_PLATFORM to match. Its exit status is the script's.
set -euo pipefail
if (($# < 2)); then
    echo "usage: $0 weston|openbox|fluxbox|bare|mutter|cage|sway COMMAND [ARGS...]" >&2
    exit 2
fi
desktop=$1
shift

runtime=$(mktemp -d)
chmod 700 "$runtime"
# The wlroots compositors (cage, sway) refuse to run as root: as root they run as nobody, in
# a runtime folder of their own, and the command reaches their sockets by full path.
wlroots_runtime=$(mktemp -d)
chmod 700 "$wlroots_runtime"
wlroots_user=()
if ((EUID == 0)); then
    chown nobody:nogroup "$wlroots_runtime"
    wlroots_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
servers=()
cleanup() {
    # Each server runs in a process group of its own, so its helpers end with it.
    for pid in "${servers[@]}"; do
        kill -- "-$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$runtime" "$wlroots_runtime"
}
trap cleanup EXIT

fail() {
    echo "desktop.sh: $1" >&2
    cat "$runtime"/*.log >&2 2>/dev/null || true
    exit 1
}

# Waits up to 10 s for a command to succeed.
await() {
    for _ in $(seq 100); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

start_xvfb() {
    exec 3>"$runtime/display"
    setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$runtime/xvfb.log" 2>&1 &
    servers+=($!)
    exec 3>&-
    await test -s "$runtime/display" || fail "Xvfb did not start"
    display=:$(head -n1 "$runtime/display")
}

# The window manager is ready once it has put its check window on the root window.
wm_running() {
    DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'
}

# Starts a wlroots compositor headless, with no input devices, drawing in memory.
start_wlroots() {
    local name=$1
    shift
    XDG_RUNTIME_DIR=$wlroots_runtime HOME=$wlroots_runtime WLR_BACKENDS=headless \
        WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 setsid "${wlroots_user[@]}" "$@" \
        >"$runtime/$name.log" 2>&1 &
    servers+=($!)
    await compgen -G "$wlroots_runtime/wayland-[0-9]" || fail "$name did not start"
    environment=(-u DISPLAY WAYLAND_DISPLAY="$(compgen -G "$wlroots_runtime/wayland-[0-9]")"
        QT_QPA_PLATFORM=wayland)
}

socket=wayland-test
case "$desktop" in
weston)
    # Its debug protocols give a test weston's own copy of the screen, which shows each window
    # as it is drawn, not faded or zoomed in.
    printf '%s\n' '[shell]' 'animation=none' 'startup-animation=none' 'close-animation=none' \
        >"$runtime/weston.ini"
    XDG_RUNTIME_DIR=$runtime setsid weston --backend=headless-backend.so --use-pixman --debug \
        --config="$runtime/weston.ini" --width=1280 --height=1024 --idle-time=0 --socket=$socket >"$runtime/weston.log" 2>&1 &
    servers+=($!)
    await test -S "$runtime/$socket" || fail "weston did not start"
    environment=(-u DISPLAY WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland)
    ;;
mutter)
    XDG_RUNTIME_DIR=$runtime setsid dbus-run-session -- mutter --headless --wayland --no-x11 \
        --virtual-monitor 1280x1024 --wayland-display=$socket >"$runtime/mutter.log" 2>&1 &
    servers+=($!)
    await test -S "$runtime/$socket" || fail "mutter did not start"
    environment=(-u DISPLAY WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland)
    ;;
cage)
    # Cage shows one program, here one that waits: the command connects to it beside that.
    start_wlroots cage cage -- sleep infinity
    ;;
sway)
    printf '%s\n' 'xwayland disable' \
        'output HEADLESS-1 position 0 0 resolution 1280x1024 scale 1' \
        'output HEADLESS-2 position 1280 0 resolution 1280x1024 scale 2' \
        >"$wlroots_runtime/sway.config"
    WLR_HEADLESS_OUTPUTS=2 start_wlroots sway sway -c "$wlroots_runtime/sway.config"
    await compgen -G "$wlroots_runtime/sway-ipc.*.sock" || fail "sway did not start"
    environment+=(SWAYSOCK="$(compgen -G "$wlroots_runtime/sway-ipc.*.sock")")
    ;;
openbox)
    start_xvfb
    DISPLAY=$display setsid openbox --sm-disable >"$runtime/openbox.log" 2>&1 &
    servers+=($!)
    await wm_running || fail "openbox did not start"
    environment=(-u WAYLAND_DISPLAY DISPLAY=$display QT_QPA_PLATFORM=xcb)
    ;;
fluxbox)
    start_xvfb
    # Settings of its own, in the private folder and not the user's: no wallpaper (whose
    # setter puts up a window of its complaints where it finds no image tool) and no tool bar,
    # so that nothing but the game's windows is on the screen. Fluxbox adds what is missing.
    mkdir "$runtime/.fluxbox"
    echo "background: none" >"$runtime/.fluxbox/overlay"
    printf '%s\n' "session.configVersion: 13" "session.screen0.toolbar.visible: false" \
        >"$runtime/.fluxbox/init"
    DISPLAY=$display HOME=$runtime setsid fluxbox >"$runtime/fluxbox.log" 2>&1 &
    servers+=($!)
    await wm_running || fail "fluxbox did not start"
    environment=(-u WAYLAND_DISPLAY DISPLAY=$display QT_QPA_PLATFORM=xcb)
    ;;
bare)
    start_xvfb
    environment=(-u WAYLAND_DISPLAY DISPLAY=$display QT_QPA_PLATFORM=xcb)
    ;;
*)
    echo "desktop.sh: no such desktop: $desktop" >&2
    exit 2
    ;;
esac

status=0
env "${environment[@]}" XDG_RUNTIME_DIR="$runtime" "$@" || status=$?
exit $status

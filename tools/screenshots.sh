#!/usr/bin/env bash
# Takes the README's screenshots from the real program in a private X server.
# Needs xvfb, xdotool and imagemagick (apt-get install xvfb xdotool imagemagick), and a build
# made by ./build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
out=docs
display=:77
game=
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp &
server=$!
trap 'kill $game "$server" 2>/dev/null || true' EXIT
export DISPLAY=$display
sleep 1

# The window whose caption is $1 and whose width is $2 pixels, as it shows now, into $3.png.
shoot() {
    local id width
    for id in $(xdotool search --sync --onlyvisible --name "^$1\$"); do
        width=$(xdotool getwindowgeometry --shell "$id" | sed -n 's/^WIDTH=//p')
        if [ "$width" = "$2" ]; then
            import -window "$id" "$out/$3.png"
            return
        fi
    done
    echo "no window '$1' $2 pixels wide" >&2
    return 1
}

start_game() {
    build/app/picorado &
    game=$!
    sleep 1.5
}

stop_game() {
    kill "$game"
    wait "$game" 2>/dev/null || true
    game=
}

# Clicks at a point of the title window's client area, whose corner is at (172, 75).
title_click() {
    xdotool mousemove $((172 + $1)) $((75 + $2)) click 1
}

# A fresh game for each stage, so that no window stands in front of the title's buttons:
# the button's point, the stage window's caption and width, how long to let it play, the file.
stage() {
    start_game
    title_click "$1" "$2"
    sleep "$5"
    shoot "$3" "$4" "$6"
    stop_game
}

start_game
shoot 'ピコラド' 554 title
stop_game
stage 84 116 'ピコラド' 500 1 practice
stage 276 116 'ピコラド' 690 3 fleet
stage 444 116 'ピコラド' 685 3 power
stage 276 360 'できるか！！' 817 1 shadow
stage 276 440 'ガンガレ' 800 1 fast
stage 276 400 '捕らえろ' 336 0.11 faster
stage 280 320 'ブラインド射撃' 513 1 blind

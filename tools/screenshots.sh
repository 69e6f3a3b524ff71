#!/usr/bin/env bash
# Takes the README's screenshots from the real program in a private X server.
# Needs xvfb, xdotool and imagemagick (apt-get install xvfb xdotool imagemagick), and a build
# made by ./build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
out=docs
display=:77
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp &
server=$!
trap 'kill "$game" "$server" 2>/dev/null || true' EXIT
export DISPLAY=$display
sleep 1
build/app/picorado &
game=$!
sleep 1.5

# The window whose caption is $1 and whose width is $2 pixels, as it shows now.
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

# Clicks at a point of the title window's client area (pixels).
title_click() {
    xdotool mousemove $((172 + $1)) $((75 + $2)) click 1
    sleep "${3:-1}"
}

shoot 'ピコラド' 554 title
title_click 84 117
shoot 'ピコラド' 500 practice

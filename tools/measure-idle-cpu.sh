#!/usr/bin/env bash
# Idle CPU of the Standalone in a real window on a private Xvfb, with the
# equaliser hidden and then shown, at each given window width: the app is
# started afresh per width, sized with xdotool, left alone until its opening
# animation is over, and its CPU time read from /proc over SECONDS with the
# pointer outside the window. Needs Xvfb and xdotool.
#
#   tools/measure-idle-cpu.sh STANDALONE [SECONDS] [WIDTH ...]   (30 s; 840 and 1960)
set -euo pipefail

app=${1:?usage: $0 STANDALONE [SECONDS] [WIDTH ...]}
seconds=${2:-30}
shift $(($# < 2 ? $# : 2))
if [ $# -gt 0 ]; then widths=("$@"); else widths=(840 1960); fi

work=$(mktemp -d)
source "$(dirname "$0")/../tests/support/private-xvfb.sh"
trap '{ [ -n "${pid:-}" ] && kill "$pid"; stop_private_xvfb; rm -rf "$work"; } 2>/dev/null || true' EXIT

# A screen large enough for the widest window with the equaliser shown.
start_private_xvfb_sized() {
    local number_file=$work/xvfb-display
    : > "$number_file"
    Xvfb -displayfd 3 -screen 0 3840x2160x24 -nolisten tcp 3>"$number_file" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$number_file" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n 1 "$number_file")"
}
start_private_xvfb_sized

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Percent of one core used by process $1 over $seconds.
measure() {
    local before after
    before=$(cpu_ticks "$1")
    sleep "$seconds"
    after=$(cpu_ticks "$1")
    awk -v t=$((after - before)) -v s="$seconds" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", 100 * t / hz / s }'
}

# The Standalone's frame around the editor: a 4-pixel border, and above the
# editor its title bar and the audio-input notice.
frame_left=4
frame_top=60
design_width=980

for width in "${widths[@]}"; do
    mkdir -p "$work/home"
    HOME=$work/home "$app" >"$work/app.log" 2>&1 &
    pid=$!
    window=""
    for _ in $(seq 100); do
        window=$(xdotool search --name '^Lumivelle$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "no window" >&2; exit 1; }
    sleep 2 # until it has been shown and placed

    height=$((width * 720 / design_width))
    xdotool windowmove "$window" 0 0
    xdotool windowsize "$window" $((width + 2 * frame_left)) $((height + frame_top + frame_left))
    xdotool mousemove 3800 2100
    sleep 6
    [ -n "${SNAPSHOTS:-}" ] && import -window root "$SNAPSHOTS/hidden-$width.png"
    hidden=$(measure "$pid")

    # The EQ button's centre, in design units (321, 692).
    xdotool mousemove $((frame_left + 321 * width / design_width)) $((frame_top + 692 * width / design_width)) click 1
    xdotool mousemove 3800 2100
    sleep 6
    [ -n "${SNAPSHOTS:-}" ] && import -window root "$SNAPSHOTS/shown-$width.png"
    shown=$(measure "$pid")
    geometry=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ { print $2 }')

    echo "width $width: hidden $hidden %, shown $shown % of a core (window with the equaliser $geometry)"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=""
    rm -rf "$work/home"
done

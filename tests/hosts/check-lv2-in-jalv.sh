#!/usr/bin/env bash
# The LV2 editor in a real host's window: jalv.gtk3 on a JACK server of the
# test's own (dummy driver) under a private X server. It opens at its size,
# the host's window follows the EQ panel shown and hidden, a window of an
# odd shape shows the whole design with bands of the editor's background, a
# window the host hid and shows again comes back as a new editor would
# open, and the host quits cleanly. Every wait is bounded; the server, the
# host and the X server are stopped at the end whatever happens.
#
#   tests/hosts/check-lv2-in-jalv.sh LV2_BUNDLE_FOLDER PLUGIN_URI
set -uo pipefail
bundles=$(cd "$1" && pwd)
uri=$2
here=$(cd "$(dirname "$0")" && pwd)

for tool in jalv.gtk3 xdotool xwininfo jackd jack_lsp import convert; do
    command -v "$tool" >/dev/null || { echo "FAILED: $tool is not installed (tools/setup.sh installs it)"; exit 1; }
done

work=$(mktemp -d)
export HOME=$work/home
mkdir -p "$HOME"
jalv_pid=""

source "$here/../support/private-xvfb.sh"
source "$here/../support/private-jack.sh"
source "$here/../support/check-report.sh"
stop_all() {
    stop_process "$jalv_pid"
    stop_private_jack
    stop_private_xvfb
    rm -rf "$work"
}
trap stop_all EXIT


start_private_xvfb "$work" || { echo "FAILED: no private X server"; exit 1; }
start_private_jack "$work" lumivelle-jalv || { echo "FAILED: the dummy JACK server did not start"; exit 1; }

LV2_PATH=$bundles jalv.gtk3 "$uri" >"$work/jalv.log" 2>&1 &
jalv_pid=$!

top=""
for _ in $(seq 200); do
    top=$(xdotool search --name '^Lumivelle$' 2>/dev/null | head -1)
    [ -n "$top" ] && break
    sleep 0.1
done
[ -n "$top" ] || { sed 's/^/    /' "$work/jalv.log"; echo "FAILED: jalv showed no window within 20 s"; exit 1; }

# The editor's own X window: the deepest one in the host's window.
editor_window() {
    xwininfo -tree -id "$top" 2>/dev/null | awk '/^ +0x[0-9a-f]+ /{
        match($0, /^ +/); if (RLENGTH >= depth) { depth = RLENGTH; id = $1 } } END { print id }'
}
geometry_of() { # id → "WIDTHxHEIGHT+X+Y", absolute
    xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
        /^  Width/{w=$2} /^  Height/{h=$2} END { printf "%sx%s+%s+%s\n", w, h, x, y }'
}
size_of() { geometry_of "$1" | cut -d+ -f1; }
wait_for_size() { # id size → 0 once the window has it, within 5 s
    for _ in $(seq 50); do [ "$(size_of "$1")" = "$2" ] && return 0; sleep 0.1; done
    return 1
}
expect_editor_size() { # what size
    local editor
    editor=$(editor_window)
    if wait_for_size "$editor" "$2"; then pass "$1: the editor's window is $2"
    else fail "$1: the editor's window is $(size_of "$editor"), not $2"; fi
}

# A click at a point of the design (980 units wide), through the editor's
# window as it is scaled now.
click_design() { # x y
    local g
    g=$(geometry_of "$(editor_window)")
    local w=${g%%x*} rest=${g#*x}
    local x0=${rest#*+} ; x0=${x0%%+*}
    local y0=${g##*+}
    xdotool mousemove "$(( x0 + $1 * w / 980 ))" "$(( y0 + $2 * w / 980 ))" click 1
}
eq_button() { click_design 321 691; }

# Clicks count once the editor has drawn itself: its bright backdrop
# replaces the black the wrapper fills its window with at first.
drawn=no
for _ in $(seq 100); do
    import -window "$(editor_window)" "$work/shot.png" 2>/dev/null
    red=$(convert "$work/shot.png" -crop 420x60+210+40 -format '%[fx:maxima.r]' info: 2>/dev/null)
    [ "${red:-0}" = 1 ] && { drawn=yes; break; }
    sleep 0.1
done
[ $drawn = yes ] || fail "the editor drew nothing within 10 s"
sleep 0.5
expect_editor_size "opened" 840x617
frame=$(( $(size_of "$top" | cut -dx -f2) - 617 ))

eq_button
expect_editor_size "EQ shown" 840x788
wait_for_size "$top" "840x$((788 + frame))" && pass "the host's window grew with it" \
    || fail "the host's window is $(size_of "$top") with the EQ panel shown"
eq_button
expect_editor_size "EQ hidden" 840x617
wait_for_size "$top" "840x$((617 + frame))" && pass "the host's window shrank with it" \
    || fail "the host's window is $(size_of "$top") with the EQ panel hidden"

# A window the host hides and shows again: the EQ panel comes back hidden.
eq_button
expect_editor_size "EQ shown again" 840x788
xdotool windowunmap "$top"; sleep 1; xdotool windowmap "$top"
expect_editor_size "hidden by the host and shown again" 840x617

# Odd shapes: the whole design, centred, the rest the editor's background.
background="srgb(10,10,18)"
pixel() { convert "$work/shot.png" -format "%[pixel:p{$1,$2}]" info: 2>/dev/null; }
check_shape() { # window size, then the bands' side: sides or ends
    xdotool windowsize "$top" "$1" "$2"
    local editor
    editor=$(editor_window)
    wait_for_size "$editor" "${1}x$(($2 - frame))" || { fail "$1 x $2: the editor's window is $(size_of "$editor")"; return; }
    sleep 1
    import -window "$editor" "$work/shot.png" 2>/dev/null
    local w=$1 h=$(($2 - frame)) band edge
    if [ "$3" = sides ]; then
        band=$(( (w - 980 * h / 720) / 2 ))
        edge="$(pixel 2 $((h / 2))) $(pixel $((w - 3)) $((h / 2)))"
        inside="$(pixel $((band + 8)) 8)"
    else
        band=$(( (h - 720 * w / 980) / 2 ))
        edge="$(pixel $((w / 2)) 2) $(pixel $((w / 2)) $((h - 3)))"
        inside="$(pixel 8 $((band + 8)))"
    fi
    if [ "$edge" = "$background $background" ] && [ "$inside" != "$background" ]; then
        pass "$1 x $2: the whole design shows, between bands of $band px on the $3"
    else
        fail "$1 x $2: band pixels $edge, design corner $inside (expected bands of $background on the $3)"
    fi
}
check_shape 1400 700 sides
check_shape 900 1000 ends

if grep -q "natural size must be" "$work/jalv.log"; then
    fail "the host's toolkit warned about the editor's sizes:"; grep -m3 "natural size" "$work/jalv.log" | sed 's/^/    /'
else
    pass "no toolkit warnings about the editor's sizes"
fi

kill -INT "$jalv_pid"
for _ in $(seq 100); do kill -0 "$jalv_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$jalv_pid" 2>/dev/null; then
    fail "jalv did not quit within 10 s"
else
    wait "$jalv_pid"; status=$?; jalv_pid=""
    [ $status -eq 0 ] && pass "jalv quit cleanly" || { fail "jalv quit with status $status"; tail -5 "$work/jalv.log" | sed 's/^/    /'; }
fi

[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks of the LV2 editor in jalv passed"

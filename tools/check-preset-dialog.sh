#!/usr/bin/env bash
# Runs the preset drop-down and save dialog check on a private Xvfb that only
# that program sees, and leaves its PNG snapshots and logs in WORK.
#
#   tools/check-preset-dialog.sh CHECK_PROGRAM WORK
set -uo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 CHECK_PROGRAM WORK" >&2
    exit 2
fi
check=$1
work=$2

rm -rf "$work"
mkdir -p "$work"

if ! command -v Xvfb >/dev/null; then
    echo "check-preset-dialog: Xvfb is not installed" >&2
    exit 1
fi

xvfb_pid=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
}
trap cleanup EXIT

# -displayfd: the server picks a free display number and writes it once it
# accepts connections.
number_file=$work/xvfb-display
: > "$number_file"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$number_file" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { xvfb_pid=""; break; }
    sleep 0.1
done
if [ ! -s "$number_file" ]; then
    echo "check-preset-dialog: Xvfb did not start (see $work/xvfb.log)" >&2
    exit 1
fi

# The program makes its own temporary HOME; this one only catches anything
# that would run before it does.
mkdir -p "$work/home"
HOME=$work/home DISPLAY=":$(head -n 1 "$number_file")" timeout 40 "$check" "$work"

#!/usr/bin/env bash
# Runs the preset drop-down and save dialog check on a private Xvfb that only
# that program sees, and leaves its PNG snapshots and logs in WORK.
#
#   tests/gui/check-preset-dialog.sh CHECK_PROGRAM WORK
set -uo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 CHECK_PROGRAM WORK" >&2
    exit 2
fi
check=$1
work=$2

rm -rf "$work"
mkdir -p "$work"

source "$(dirname "$0")/../support/private-xvfb.sh"
if ! command -v Xvfb >/dev/null; then
    echo "check-preset-dialog: Xvfb is not installed" >&2
    exit 1
fi
if ! start_private_xvfb "$work"; then
    echo "check-preset-dialog: Xvfb did not start (see $work/xvfb.log)" >&2
    exit 1
fi

# The program makes its own temporary HOME; this one only catches anything
# that would run before it does.
mkdir -p "$work/home"
HOME=$work/home timeout 40 "$check" "$work"

# Sourced by the check scripts: ok/FAILED lines, a count of failures, and
# stopping a process they started.
failures=0
pass() { echo "ok: $1"; }
fail() { echo "FAILED: $1"; failures=$((failures + 1)); }
stop_process() { # pid
    [ -n "$1" ] && kill "$1" 2>/dev/null && wait "$1" 2>/dev/null
}

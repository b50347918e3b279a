# Sourced by the scripts that open windows: a private X server that only their
# programs see, stopped when the script exits.
#
#   start_private_xvfb WORK   starts it, logs to WORK/xvfb.log, exports DISPLAY;
#                             returns 1 when Xvfb is missing or does not start

xvfb_pid=""
stop_private_xvfb() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
}
trap stop_private_xvfb EXIT

# -displayfd: the server picks a free display number and writes it once it
# accepts connections.
start_private_xvfb() {
    local work=$1
    command -v Xvfb >/dev/null || return 1
    local number_file=$work/xvfb-display
    : > "$number_file"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$number_file" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || { xvfb_pid=""; return 1; }
        sleep 0.1
    done
    [ -s "$number_file" ] || return 1
    export DISPLAY=":$(head -n 1 "$number_file")"
}

# Sourced by the scripts that need JACK: a JACK server of their own on the
# dummy driver (no sound card needed), under a server name no other JACK user
# shares, stopped when the script stops it.
#
#   start_private_jack WORK NAME   starts it, logs to WORK/jackd.log, exports
#                                  JACK_DEFAULT_SERVER; returns 1 when it does
#                                  not answer within 10 s
#   stop_private_jack

jackd_pid=""
stop_private_jack() {
    if [ -n "$jackd_pid" ]; then
        kill "$jackd_pid" 2>/dev/null
        wait "$jackd_pid" 2>/dev/null
        jackd_pid=""
    fi
}

start_private_jack() {
    local work=$1
    export JACK_DEFAULT_SERVER=$2-$$ JACK_NO_AUDIO_RESERVATION=1
    jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
    jackd_pid=$!
    for _ in $(seq 100); do jack_lsp >/dev/null 2>&1 && return 0; sleep 0.1; done
    cat "$work/jackd.log"
    return 1
}

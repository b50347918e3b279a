#!/usr/bin/env bash
# The standalone on JACK, as a Linux musician runs it: a JACK server of its
# own (the dummy driver, so no sound card is needed), the standalone set to
# JACK in a fresh HOME under a private X server; its ports must appear, and a
# burst sent through them must come back reverberated. Then with no server
# at all: the standalone must fall back to another audio system, say so, and
# keep running. Every wait is bounded; the server and the standalone are
# stopped at the end whatever happens.
#
#   tests/jack/check-standalone-jack.sh STANDALONE JACK_PROBE
set -uo pipefail
standalone=$1
probe=$2
here=$(cd "$(dirname "$0")" && pwd)

command -v jackd >/dev/null || { echo "FAILED: jackd is not installed (tools/setup.sh installs jackd2)"; exit 1; }
command -v jack_lsp >/dev/null || { echo "FAILED: jack_lsp is not installed"; exit 1; }

work=$(mktemp -d)
export HOME=$work/home
mkdir -p "$HOME/.config"
standalone_pid=""

source "$here/../support/private-xvfb.sh"
source "$here/../support/private-jack.sh"
source "$here/../support/check-report.sh"
stop_all() {
    stop_process "$standalone_pid"
    stop_private_jack
    stop_private_xvfb
    rm -rf "$work"
}
trap stop_all EXIT


start_private_xvfb "$work" || { echo "FAILED: no private X server"; exit 1; }

# JACK chosen in the standalone's settings, input not muted (JUCE mutes it by
# default against feedback through a microphone).
cat > "$HOME/.config/Lumivelle.settings" <<'SETTINGS'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="48000.0" audioDeviceBufferSize="256"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
SETTINGS

start_standalone() { # log
    "$standalone" >"$1" 2>&1 &
    standalone_pid=$!
}
stop_standalone() {
    stop_process "$standalone_pid"
    standalone_pid=""
}

# --- With a JACK server ------------------------------------------------------
start_private_jack "$work" lumivelle-test || { echo "FAILED: the dummy JACK server did not start"; exit 1; }

start_standalone "$work/standalone.log"
for _ in $(seq 200); do jack_lsp 2>/dev/null | grep -q '^Lumivelle:out_2$' && break; sleep 0.1; done
if jack_lsp 2>/dev/null | grep -q '^Lumivelle:out_2$'; then
    pass "the standalone's JACK ports appear: $(jack_lsp | grep '^Lumivelle:' | tr '\n' ' ')"
    if timeout 60 "$probe" Lumivelle >"$work/probe.log" 2>&1; then
        pass "audio through JACK comes back reverberated ($(head -1 "$work/probe.log"))"
    else
        fail "audio through JACK"; sed 's/^/    /' "$work/probe.log"
    fi
else
    fail "the standalone registered no JACK ports within 20 s"; sed 's/^/    /' "$work/standalone.log"
fi
stop_standalone
stop_private_jack

# --- Without one ---------------------------------------------------------------
start_standalone "$work/fallback.log"
for _ in $(seq 200); do grep -q "could not open JACK" "$work/fallback.log" && break; sleep 0.1; done
if grep -q "could not open JACK" "$work/fallback.log"; then
    pass "without a server it says so: $(grep -m1 'could not open JACK' "$work/fallback.log")"
else
    fail "without a server the standalone said nothing within 20 s"; sed 's/^/    /' "$work/fallback.log"
fi
sleep 1
kill -0 "$standalone_pid" 2>/dev/null && pass "and keeps running" || fail "the standalone ended without a server"
stop_standalone

[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all JACK checks passed"

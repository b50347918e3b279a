#!/usr/bin/env bash
# Builds the Release plug-in and benchmarks, runs lumivelle_bench (plate alone
# and the whole processBlock), then measures the built LV2 bundle next to the
# reference peer in one run of the shared peer benchmark (callgrind
# instructions and time per stereo frame) and prints the ratios.
#
# Usage: tools/bench.sh [peer-bench options...]   e.g. --input burst, --no-install
# Environment: PEER_BENCH (path of peer-bench.sh), LUMIVELLE_BUILD_DIR,
#              CALLGRIND_SECONDS (default 2).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LUMIVELLE_BUILD_DIR:-$root/build}
peer_bench=${PEER_BENCH:-$root/../shared/tools/peer-bench.sh}
peer='Dragonfly Plate (Nested)'
uri=https://tovrasound.com/plugins/lumivelle

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" -j2 lumivelle_bench Lumivelle_LV2 lumivelle-render >/dev/null

echo "== lumivelle_bench (time_per_frame = ns per stereo frame)"
"$build/bench/lumivelle_bench" --benchmark_min_time=1

# On a shared machine the wall time waits for other work: the CPU time is the figure.
echo
echo "== lumivelle-render --measure --set fly=12 (whole process)"
HOME=$(mktemp -d) /usr/bin/time -f "%U s user + %S s system CPU, %e s wall" \
    "$build/tools/lumivelle-render" --measure --set fly=12 >/dev/null

echo
echo "== LV2 bundle next to $peer (48 kHz stereo, blocks of 256, default settings, Mix 100 %)"
# The peer benchmark is shared tooling outside this repository.
if [ ! -f "$peer_bench" ]; then
  echo "skipped: no peer benchmark at $peer_bench (set PEER_BENCH to its path)"
  exit 0
fi
out=$(bash "$peer_bench" --only "Dragonfly Plate \\(Nested\\)" --callgrind "${CALLGRIND_SECONDS:-2}" "$@" \
           "$build/Lumivelle_artefacts/Release/LV2/Lumivelle.lv2" "$uri")
echo "$out"

# Columns: name ... rt_factor ns/frame Ir/frame (the last three fields).
echo "$out" | awk -v peer="$peer" '
    index($0, peer) == 1 { peerNs = $(NF - 1); peerIr = $NF }
    /^NEW: /             { ns = $(NF - 1); ir = $NF }
    END {
        if (peerNs == "" || ns == "") { print "ratios: n/a"; exit 1 }
        printf "ratios to %s: instructions/frame %.2f, ns/frame %.2f\n", peer, ir / peerIr, ns / peerNs
    }'

#!/usr/bin/env bash
# Configures and builds Lumivelle (Release) in ./build. Extra arguments are
# passed to the build, e.g. a target name.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LUMIVELLE_BUILD_DIR:-$root/build}

bash "$root/tools/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" "$@"

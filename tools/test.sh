#!/usr/bin/env bash
# Installs, builds everything, and runs every test: the suite, then its
# instrumented quick variants (ASan + UBSan suite, TSan concurrency test,
# fuzz smoke runs).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LUMIVELLE_BUILD_DIR:-$root/build}

bash "$root/tools/build.sh"
(cd "$build" && ctest --output-on-failure -j "$(nproc)")
bash "$root/tools/sanitize.sh" --quick

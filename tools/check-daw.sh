#!/usr/bin/env bash
# Runs the Ardour check (the test command's Daw.Ardour) on its own: both
# formats, LV2 and VST3, and the LV2 set by a factory preset, on the built
# plug-ins. Installs and builds what it needs.
#
# usage: tools/check-daw.sh [--formats LV2,VST3,LV2-PRESET]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LUMIVELLE_BUILD_DIR:-$root/build}

bash "$root/tools/build.sh" --target lumivelle-render Lumivelle_LV2 Lumivelle_VST3
exec /usr/bin/python3 "$root/tests/daw/ardour-check.py" \
    --render "$build/tools/lumivelle-render" \
    --work "$build/tests/daw/ardour-check-all" \
    --lv2-path "$build/Lumivelle_artefacts/Release/LV2" \
    --vst3 "$build/Lumivelle_artefacts/Release/VST3/Lumivelle.vst3" \
    "$@"

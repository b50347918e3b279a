#!/usr/bin/env bash
# Installs, builds, and renders the built-in demo phrase through the plug-in's
# processor; says where the output and the plug-in bundles are.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LUMIVELLE_BUILD_DIR:-$root/build}

bash "$root/tools/build.sh"
output="$root/lumivelle-demo.wav"
"$build/tools/lumivelle-render" --demo "$output"

artefacts="$build/Lumivelle_artefacts/Release"
echo
echo "Demo render:  $output"
echo "VST3 bundle:  $artefacts/VST3/Lumivelle.vst3"
echo "LV2 bundle:   $artefacts/LV2/Lumivelle.lv2"
echo "Standalone:   $artefacts/Standalone/Lumivelle"

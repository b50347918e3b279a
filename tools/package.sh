#!/usr/bin/env bash
# Builds the Debian package: installs what it needs, builds in ./build, and
# leaves build/lumivelle_<version>_amd64.deb; then shows what lintian says of
# it (exit non-zero on any lintian error or warning).
#
#   tools/package.sh
#
# Install it with: sudo apt install ./build/lumivelle_<version>_amd64.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LUMIVELLE_BUILD_DIR:-$root/build}

bash "$root/tools/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target \
    Lumivelle_VST3 Lumivelle_LV2 Lumivelle_Standalone lumivelle-render lumivelle-package-documents

(cd "$build" && cpack --config CPackConfig.cmake) > "$build/cpack.log" 2>&1 || { cat "$build/cpack.log"; exit 1; }
deb=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' "$build/cpack.log")
[ -f "$deb" ] || { cat "$build/cpack.log"; echo "package: cpack made no .deb" >&2; exit 1; }

echo "package: lintian"
lintian --fail-on error,warning --display-info "$deb" 2>&1 | grep -v "running with root privileges" || true
lintian --fail-on error,warning "$deb" >/dev/null 2>&1 || { echo "package: lintian reports errors or warnings" >&2; exit 1; }
echo "package: $deb"

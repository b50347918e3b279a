#!/usr/bin/env bash
# Builds the Debian package: installs what it needs, builds in ./build and
# leaves build/lumivelle_<version>_amd64.deb, then runs lintian on it.
#
#   tools/package.sh [--no-lintian]
#
# Prints the package's path as its last line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LUMIVELLE_BUILD_DIR:-$root/build}
lintian=1
[ "${1:-}" = "--no-lintian" ] && lintian=0

bash "$root/tools/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target \
    Lumivelle_VST3 Lumivelle_LV2 Lumivelle_Standalone lumivelle-render lumivelle-package-documents

bash "$root/tools/make-deb.sh" "$build" > "$build/package.log"
deb=$(tail -n 1 "$build/package.log")

if [ $lintian -eq 1 ]; then
    echo "package: lintian $deb"
    # Tags we keep are listed, with their reasons, in packaging/lintian-overrides.
    lintian --info --suppress-tags-from-file "$root/packaging/lintian-kept-tags" "$deb" || true
fi
echo "$deb"

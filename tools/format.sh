#!/usr/bin/env bash
# Formats the project's C++ sources with .clang-format (JUCE's house style).
#   tools/format.sh          rewrite the files in place
#   tools/format.sh --check  list the files that differ; fails if any do
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$formatter" ]; then
  echo "format.sh: clang-format not found (apt-get install clang-format)" >&2
  exit 2
fi
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  "$formatter" --dry-run -Werror "${sources[@]}"
else
  "$formatter" -i "${sources[@]}"
fi

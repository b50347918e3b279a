#!/usr/bin/env bash
# Installs every Debian package Lumivelle needs to build, test and benchmark.
# Quiet and idempotent: packages already present are skipped. Runs as root or via sudo.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config ccache clang-14 clang-format-14 libclang-rt-14-dev
  # framework and libraries
  juce-modules-source libeigen3-dev nlohmann-json3-dev libfftw3-dev
  libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
  libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev
  libxrandr-dev libxrender-dev libgl-dev
  # tests and benchmarks
  googletest libgtest-dev libbenchmark-dev
  liblilv-dev lilv-utils lv2-dev sordi jackd2 jalv xdotool
  xvfb xauth valgrind
  # the Debian package (tools/package.sh) and its test; a real DAW for the tests
  dpkg-dev file help2man lintian ardour
  # regenerating the paintings (tools/paint_angels)
  python3-numpy python3-pil
  # the offline manual, made from the README at build time
  python3-markdown
  # editor fonts: a Georgia-like serif and a safe fallback
  fonts-sil-charis fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
echo "setup: installing ${#missing[@]} package(s): ${missing[*]}" >&2
$sudo apt-get update -qq >/dev/null
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

#!/usr/bin/env bash
# Instrumented runs, in build directories next to ./build:
#
#   asan  build-asan  the test suite under AddressSanitizer + UBSan, all but
#                     the external host and GUI checks
#   tsan  build-tsan  the concurrency tests under ThreadSanitizer (gcc)
#   fuzz  build-asan  the libFuzzer targets: a smoke run of each over its
#                     corpus, or long runs with --fuzz-runs
#
# The suite and the fuzz targets share one clang-14 build (ASan + UBSan, with
# libFuzzer's coverage), so JUCE is compiled once for both.
#
# usage: tools/sanitize.sh [--quick] [--stress-seconds S] [--fuzz-runs N] [asan] [tsan] [fuzz]
#   no stage named: all three.
#   --quick           the CI variant: 2 s of concurrency, fuzz smoke runs only
#   --stress-seconds  seconds of concurrent restore/automation (default 20, quick 2)
#   --fuzz-runs N     additionally run every fuzz target for N executions, one per
#                     core at a time (logs in <build>/tests/fuzz/long-<name>.log)
#   --fast-fuzz       make those long runs in build-fuzz: libFuzzer + UBSan without
#                     ASan, several times faster (the smoke runs stay under ASan)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${LUMIVELLE_JOBS:-2}

stress_seconds=20
fuzz_runs=0
fuzz_build=build-asan
stages=()
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) stress_seconds=2 ;;
    --stress-seconds) stress_seconds=$2; shift ;;
    --fuzz-runs) fuzz_runs=$2; shift ;;
    --fast-fuzz) fuzz_build=build-fuzz ;;
    asan|tsan|fuzz) stages+=("$1") ;;
    -h|--help) sed -n '2,21p' "$0"; exit 0 ;;
    *) echo "sanitize.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
[ ${#stages[@]} -eq 0 ] && stages=(asan tsan fuzz)

# Sanitizer reports end the run with a failure instead of scrolling by.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:halt_on_error=1:detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/sanitizer/lsan.supp}

configure() { # dir, extra cmake arguments...
  local dir=$1; shift
  cmake -S "$root" -B "$root/$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

configure_asan() {
  CC=clang-14 CXX=clang++-14 configure build-asan -DLUMIVELLE_FUZZ=ON
}

run_asan() {
  echo "== asan: whole test suite under AddressSanitizer + UBSan"
  configure_asan
  ninja -C "$root/build-asan" -j "$jobs" lumivelle_tests lumivelle_neural_tests lv2host lumivelle-render lumivelle-soak Lumivelle_LV2
  # The external host, GUI and standalone checks build their own hosts,
  # plug-in bundles and application: they stay with the plain build, where
  # they run anyway.
  ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" -E '^(Hosts|GUI|Fuzz|Standalone)\.'
}

run_tsan() {
  echo "== tsan: processing while state is restored and parameters move (${stress_seconds} s); the backdrop's band workers"
  configure build-tsan -DLUMIVELLE_SANITIZE=thread
  ninja -C "$root/build-tsan" -j "$jobs" lumivelle_tests
  LUMIVELLE_STRESS_SECONDS=$stress_seconds "$root/build-tsan/tests/lumivelle_tests" --gtest_filter='ConcurrentState.*:BandWorkers.*'
}

long_fuzz_run() { # name
  local name=$1 dir="$root/$fuzz_build/tests/fuzz"
  # New inputs collect in a scratch folder; the committed corpus is only read.
  local scratch="$dir/long-$name"
  mkdir -p "$scratch"
  local dictionary=()
  [ -f "$root/tests/fuzz/$name.dict" ] && dictionary=(-dict="$root/tests/fuzz/$name.dict")
  # The preset target writes a file per input: memory is faster than disk.
  local tmp=${TMPDIR:-/tmp}
  [ -d /dev/shm ] && [ -w /dev/shm ] && tmp=/dev/shm
  local status=0 max_len
  max_len=$(cat "$dir/fuzz_$name.max_len")
  (cd "$scratch" && TMPDIR=$tmp "$dir/fuzz_$name" -runs="$fuzz_runs" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
      -print_final_stats=1 "${dictionary[@]}" "$scratch" "$root/tests/fuzz/corpus/$name") > "$dir/long-$name.log" 2>&1 \
      || status=$?
  tail -n 7 "$dir/long-$name.log" | sed "s/^/  $name: /"
  return $status
}

run_fuzz() {
  echo "== fuzz: libFuzzer targets, smoke runs over the corpora"
  configure_asan
  ninja -C "$root/build-asan" -j "$jobs" lumivelle_fuzzers
  ctest --test-dir "$root/build-asan" --output-on-failure -R '^Fuzz\.'
  if [ "$fuzz_runs" -gt 0 ]; then
    if [ "$fuzz_build" = build-fuzz ]; then
      CC=clang-14 CXX=clang++-14 configure build-fuzz -DLUMIVELLE_FUZZ=ON -DLUMIVELLE_SANITIZE=undefined
      ninja -C "$root/build-fuzz" -j "$jobs" lumivelle_fuzzers
    fi
    # One target per core at a time, the slowest (dsp) first; each logs to
    # <build>/tests/fuzz/long-<name>.log.
    local targets=() failed=0
    for target in "$root/$fuzz_build"/tests/fuzz/fuzz_*; do
      [ -x "$target" ] && targets+=("${target##*/fuzz_}")
    done
    for name in "${targets[@]}"; do
      while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || failed=1; done
      echo "== fuzz: $name for $fuzz_runs executions"
      long_fuzz_run "$name" &
    done
    while [ "$(jobs -rp | wc -l)" -gt 0 ]; do wait -n || failed=1; done
    [ "$failed" -eq 0 ] || { echo "sanitize.sh: a long fuzz run found something (see its log)" >&2; exit 1; }
  fi
}

for stage in "${stages[@]}"; do "run_$stage"; done
echo "sanitize.sh: ${stages[*]}: no findings"

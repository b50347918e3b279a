#!/usr/bin/env bash
# Validates the built plug-in the way hosts see it:
#   1. our VST3 host (lumivelle-hostcheck) loads it many times: parameters,
#      state round trip, audio at 44.1/48/96 kHz with blocks of 1 to 1024
#      samples, the editor opened and closed under a private Xvfb;
#   2. the same host under valgrind, which must report no definite leak;
#   3. lv2_validate on the LV2 bundle: no error and no warning;
#   4. our lilv host runs the LV2 bundle with parameters set by patch:Set and
#      must match lumivelle-render.
#
#   tests/hosts/validate-hosts.sh [--quick] [--loads N] [--build DIR]
#
# --quick (for CI): 5 loads, no valgrind. Exits non-zero when any step fails.
set -uo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${LUMIVELLE_BUILD_DIR:-$root/build}
quick=0
loads=""

while [ $# -gt 0 ]; do
    case "$1" in
        --quick) quick=1 ;;
        --loads) loads=$2; shift ;;
        --build) build=$2; shift ;;
        *) echo "usage: $0 [--quick] [--loads N] [--build DIR]" >&2; exit 2 ;;
    esac
    shift
done
[ -n "$loads" ] || loads=$([ $quick -eq 1 ] && echo 5 || echo 50)

build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null)
build_type=${build_type:-Release}
artefacts=$build/Lumivelle_artefacts/$build_type
hostcheck=$build/tests/hosts/lumivelle-hostcheck_artefacts/$build_type/lumivelle-hostcheck
vst3=$artefacts/VST3/Lumivelle.vst3
lv2_bundle=$artefacts/LV2/Lumivelle.lv2
lv2host=$build/tests/lv2host
render=$build/tools/lumivelle-render
model=$root/models/warm-tilt.tonemodel

for needed in "$hostcheck" "$vst3" "$lv2_bundle" "$lv2host" "$render"; do
    if [ ! -e "$needed" ]; then
        echo "validate-hosts: missing $needed (build first: ninja -C $build)" >&2
        exit 2
    fi
done

# Logs stay in the build tree for inspection; HOME points into it so nothing
# touches the user's folders.
work=$build/validate-hosts-$([ $quick -eq 1 ] && echo quick || echo full)
rm -rf "$work"
mkdir -p "$work/home"
export HOME=$work/home

results=()
failed=0
pass() { results+=("PASS  $1"); }
fail() { results+=("FAIL  $1"); failed=1; }
skip() { results+=("SKIP  $1"); }

source "$root/tests/support/private-xvfb.sh"

editor_args=()
if start_private_xvfb "$work"; then
    echo "validate-hosts: Xvfb on $DISPLAY"
else
    echo "validate-hosts: Xvfb could not start (see $work/xvfb.log): the editor checks are skipped"
    editor_args=(--no-editor)
    skip "editor open/close (no Xvfb)"
fi

# --- VST3: our JUCE host ------------------------------------------------------
echo "validate-hosts: VST3 host check, $loads loads"
if "$hostcheck" "$vst3" --loads "$loads" --model "$model" --presets "$build/vst3-presets" "${editor_args[@]}" 2>&1 | tee "$work/hostcheck.log"; then
    pass "VST3 host check: $(sed -n 's/^hostcheck: //p' "$work/hostcheck.log")"
else
    fail "VST3 host check (log: $work/hostcheck.log)"
fi

if [ $quick -eq 0 ]; then
    echo "validate-hosts: VST3 host check under valgrind, 3 loads"
    if ! command -v valgrind >/dev/null; then
        fail "valgrind not installed"
    else
        valgrind --leak-check=full --errors-for-leak-kinds=definite --show-leak-kinds=definite \
                 --error-exitcode=99 --num-callers=30 --log-file="$work/valgrind.log" \
                 "$hostcheck" "$vst3" --loads 3 --seconds 0.3 --model "$model" "${editor_args[@]}" \
                 > "$work/hostcheck-valgrind.log" 2>&1
        status=$?
        lost=$(sed -n 's/.*definitely lost: //p' "$work/valgrind.log")
        errors=$(sed -n 's/.*ERROR SUMMARY: //p' "$work/valgrind.log")
        sed -n 's/^==[0-9]*== \+\(definitely\|indirectly\|possibly\|still reachable\)/  \1/p' "$work/valgrind.log"
        if [ $status -eq 0 ]; then
            pass "valgrind, 3 loads: definitely lost ${lost:-0 bytes}; ${errors}"
        else
            fail "valgrind, 3 loads (exit $status): definitely lost ${lost:-?}; ${errors} (log: $work/valgrind.log)"
        fi
    fi
fi

# --- LV2: lv2_validate -------------------------------------------------------
echo "validate-hosts: lv2_validate"
if ! command -v lv2_validate >/dev/null; then
    fail "lv2_validate not installed"
else
    lv2_validate "$lv2_bundle"/*.ttl > "$work/lv2-validate.log" 2>&1
    findings=$(grep -cE '^(error|warning): ' "$work/lv2-validate.log")
    if [ "$findings" -eq 0 ] && grep -q 'Found 0 errors' "$work/lv2-validate.log"; then
        pass "lv2_validate: no error, no warning"
    else
        grep -A4 -E '^(error|warning): ' "$work/lv2-validate.log"
        fail "lv2_validate: $findings finding(s) (log: $work/lv2-validate.log)"
    fi
fi

# --- LV2: our lilv host against the render tool --------------------------------
lv2_uri=$(awk '/^<.*>$/ { subject = $0 } /a lv2:Plugin/ { gsub(/[<>]/, "", subject); print subject; exit }' "$lv2_bundle/manifest.ttl")
echo "validate-hosts: LV2 host ($lv2_uri), parameters by patch:Set, against lumivelle-render"
if cmake -DLV2HOST="$lv2host" -DRENDER="$render" -DBUNDLE="$lv2_bundle" -DURI="$lv2_uri" \
         -DWORK="$work/lv2-host" -P "$root/tests/lv2/MatchesRenderTool.cmake" > "$work/lv2host.log" 2>&1; then
    pass "LV2 host: loads, processes, matches lumivelle-render"
else
    fail "LV2 host (log: $work/lv2host.log)"
fi

echo
echo "validate-hosts summary ($([ $quick -eq 1 ] && echo quick || echo full)):"
printf '  %s\n' "${results[@]}"
exit $failed

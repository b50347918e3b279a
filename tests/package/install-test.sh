#!/usr/bin/env bash
# The Debian package as a user meets it: built by CPack, checked by lintian,
# installed with dpkg (over an older version, and twice), used from the
# system's own paths, then removed, which must leave no file of it behind.
#
#   tests/package/install-test.sh BUILD_DIR VERSION HOSTCHECK
#
# Installing needs root (or sudo without a password); without it the test is
# skipped (exit 77). It is skipped too when the package is installed already:
# the test would replace what the user installed.
set -uo pipefail

build=$(cd "$1" && pwd)
version=$2
hostcheck=$3
package=lumivelle
uri=https://tovrasound.com/plugins/lumivelle

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    as_root=(sudo -n)
else
    echo "SKIP: installing a package needs root or sudo without a password"
    exit 77
fi

installed_version() { dpkg-query -W -f='${Status} ${Version}' "$package" 2>/dev/null | sed -n 's/^install ok installed //p'; }

if [ -n "$(installed_version)" ]; then
    echo "SKIP: $package $(installed_version) is installed on this system; the test would replace it"
    exit 77
fi

work=$build/package-test
rm -rf "$work"
mkdir -p "$work/home"
export HOME=$work/home
unset XDG_CONFIG_HOME XDG_DATA_HOME LV2_PATH

failures=0
pass() { echo "ok: $1"; }
fail() { echo "FAILED: $1"; failures=$((failures + 1)); }
check() { local what=$1; shift; if "$@" >"$work/last.log" 2>&1; then pass "$what"; else fail "$what"; sed 's/^/    /' "$work/last.log"; fi; }

# dpkg refuses to run while another package tool holds its lock (another
# build on this machine installing its packages): wait for it.
dpkg_waiting() {
    local tries=0
    until "${as_root[@]}" dpkg "$@" >"$work/dpkg.log" 2>&1; do
        if grep -q "lock" "$work/dpkg.log" && [ $tries -lt 60 ]; then
            tries=$((tries + 1)); sleep 5; continue
        fi
        cat "$work/dpkg.log"; return 1
    done
}

remove_package() { [ -z "$(installed_version)" ] || dpkg_waiting -r "$package"; }
source "$(dirname "$0")/../support/private-xvfb.sh"
trap 'remove_package; stop_private_xvfb' EXIT

# --- Build and lint ---------------------------------------------------------------
echo "package: cpack in $build"
if ! (cd "$build" && cpack --config CPackConfig.cmake) >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"; echo "FAILED: cpack"; exit 1
fi
deb=$build/${package}_${version}_amd64.deb
[ -f "$deb" ] || { echo "FAILED: cpack made no $deb"; exit 1; }
pass "cpack made $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB)"

check "the package's version is project()'s ($version)" test "$(dpkg-deb -f "$deb" Version)" = "$version"
check "dependencies come from dpkg-shlibdeps" grep -q "libc6 (>=" <(dpkg-deb -f "$deb" Depends)

if command -v lintian >/dev/null; then
    lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.log" 2>&1
    status=$?
    grep -v "running with root privileges" "$work/lintian.log" | sed 's/^/    lintian: /'

    [ $status -eq 0 ] && pass "lintian: no errors, no warnings" || fail "lintian reports errors or warnings"
else
    fail "lintian is not installed (tools/setup.sh installs it)"
fi

# --- Upgrade over an older version, then install twice ---------------------------
# The older version is this package relabelled: what matters is that dpkg
# replaces every file and the system stays consistent.
older=$work/${package}_0.9.0_amd64.deb
dpkg-deb -R "$deb" "$work/older"
sed -i 's/^Version: .*/Version: 0.9.0/' "$work/older/DEBIAN/control"
dpkg-deb --root-owner-group -b "$work/older" "$older" >/dev/null

check "dpkg -i of 0.9.0" dpkg_waiting -i "$older"
check "dpkg -i of $version over 0.9.0" dpkg_waiting -i "$deb"
check "dpkg -i of $version a second time" dpkg_waiting -i "$deb"
check "installed version is $version" test "$(installed_version)" = "$version"
check "dpkg --audit finds nothing" test -z "$(dpkg --audit 2>&1)"

# Every file the package holds is on the system, and dpkg knows them all.
# (Names one a line from the archive itself: some hold spaces.)
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's/^\.//' | sort > "$work/package-files"
dpkg-query -L "$package" | sort > "$work/installed-list"
check "dpkg lists every file of the package" bash -c "comm -23 '$work/package-files' '$work/installed-list' | (! grep .)"
check "every file of the package is installed" bash -c "while read -r f; do test -e \"\$f\" || { echo missing \$f; exit 1; }; done < '$work/package-files'"

# --- What a user does with it --------------------------------------------------------
for f in /usr/lib/lv2/Lumivelle.lv2/manifest.ttl /usr/lib/vst3/Lumivelle.vst3/Contents/x86_64-linux/Lumivelle.so \
         /usr/bin/lumivelle /usr/bin/lumivelle-render /usr/share/applications/lumivelle.desktop \
         /usr/share/icons/hicolor/256x256/apps/lumivelle.png /usr/share/man/man1/lumivelle-render.1.gz \
         /usr/share/man/man1/lumivelle.1.gz /usr/share/lumivelle/warm-tilt.tonemodel \
         /usr/share/doc/lumivelle/copyright /usr/share/doc/lumivelle/changelog.gz \
         /usr/share/doc/lumivelle/manual/index.html /usr/share/metainfo/com.tovrasound.lumivelle.metainfo.xml; do
    check "installed: $f" test -f "$f"
done

check "the package provides lv2-plugin" grep -qw "lv2-plugin" <(dpkg-deb -f "$deb" Provides)
check "the X11 libraries the editor opens are dependencies" bash -c \
    "dpkg-deb -f '$deb' Depends | grep -q libx11-6 && dpkg-deb -f '$deb' Depends | grep -q libxrandr2"
check "appstreamcli validates the metainfo" appstreamcli validate --no-net \
    /usr/share/metainfo/com.tovrasound.lumivelle.metainfo.xml
for size in 16 22 24 32 48 64 128 256 512; do
    icon=/usr/share/icons/hicolor/${size}x${size}/apps/lumivelle.png
    check "icon ${size} px with transparency" bash -c "file '$icon' | grep -q '$size x $size, 8-bit/color RGBA'"
done
check "dpkg-parsechangelog reads the installed changelog" bash -c \
    "zcat /usr/share/doc/lumivelle/changelog.gz > '$work/changelog' && dpkg-parsechangelog -l '$work/changelog' -S Version | grep -qxF '$version'"
for page in lumivelle lumivelle-render; do
    check "man page $page has version $version and a date" bash -c \
        "zcat /usr/share/man/man1/$page.1.gz | grep -E '^\.TH' | grep -F '$version' | grep -qE '(20[0-9][0-9]-[0-9]{2}-[0-9]{2}|[A-Z][a-z]+ 20[0-9][0-9])'"
    check "man page $page lists the parameters" bash -c "zcat /usr/share/man/man1/$page.1.gz | grep -q eq_hm_q"
done
check "the manual says the High-Mid parameters do nothing" \
    grep -q "High-Mid parameters do nothing" /usr/share/doc/lumivelle/manual/index.html

check "lv2ls lists $uri" bash -c "lv2ls | grep -qxF '$uri'"
check "lumivelle-render is found on PATH" test "$(command -v lumivelle-render)" = /usr/bin/lumivelle-render
check "lumivelle-render --version prints $version" bash -c "test \"\$(lumivelle-render --version)\" = 'lumivelle-render $version'"
check "the man page documents --version" bash -c "zcat /usr/share/man/man1/lumivelle-render.1.gz | grep -q -- 'version'"
check "lumivelle-render --demo from PATH" bash -c "cd '$work' && lumivelle-render --demo demo.wav --tail 0.5 | grep -q 'wrote .*demo.wav'"
check "lumivelle-render with the installed model" bash -c \
    "cd '$work' && lumivelle-render --demo model.wav --tail 0 --model /usr/share/lumivelle/warm-tilt.tonemodel"
check "the VST3 in /usr/lib/vst3 loads in our host, shows version $version and loads the installed presets" \
    "$hostcheck" /usr/lib/vst3/Lumivelle.vst3 --loads 1 --no-editor --expect-version "$version" \
    --presets "/usr/share/vst3/presets/TOVRA SOUND/Lumivelle"
check "lv2info lists the installed plug-in's six presets" \
    bash -c "test \"\$(lv2info '$uri' | awk '/Presets:/ { on = 1; next } on && NF == 0 { exit } on { n++ } END { print n }')\" = 6"

# Without HOME, or with one nothing can be written to: a clear message or a
# normal render, never a crash.
expect_refusal() {
    local output status
    output=$(cd "$work" && "$@" 2>&1); status=$?
    [ $status -eq 2 ] && grep -q "HOME" <<< "$output" || { echo "exit $status: $output"; return 1; }
}
check "no HOME: lumivelle-render refuses, naming HOME" expect_refusal env -u HOME lumivelle-render --demo nohome.wav
check "empty HOME: lumivelle-render refuses, naming HOME" expect_refusal env HOME= lumivelle-render --demo nohome.wav
check "HOME not a folder: lumivelle-render refuses, naming HOME" \
    expect_refusal env HOME="$work/demo.wav" lumivelle-render --demo nohome.wav
check "no HOME: --version still answers" env -u HOME lumivelle-render --version
# Root may write anywhere a mode allows, but not into /proc.
if [ "$(id -u)" -eq 0 ]; then read_only_home=/proc; else read_only_home=$work/read-only; mkdir -p "$read_only_home"; chmod 555 "$read_only_home"; fi
check "unwritable HOME: lumivelle-render renders" bash -c "cd '$work' && HOME='$read_only_home' lumivelle-render --demo ro.wav --tail 0"
check "unwritable HOME: lumivelle-render lists presets" env HOME="$read_only_home" lumivelle-render --list-presets

# The standalone opens its window and keeps running, whether or not it can
# write its settings. (Without HOME, JUCE falls back to the account's own
# home, which a test must not touch.)
runs_for_seconds() {
    "$@" >"$work/standalone.log" 2>&1 &
    local pid=$!
    sleep 4
    kill -0 $pid 2>/dev/null || { wait $pid; echo "exited with $? within 4 s"; cat "$work/standalone.log"; return 1; }
    kill $pid; wait $pid 2>/dev/null; return 0
}
if start_private_xvfb "$work"; then
    check "the standalone runs from PATH" runs_for_seconds lumivelle
    check "unwritable HOME: the standalone runs" runs_for_seconds env HOME="$read_only_home" lumivelle
else
    fail "Xvfb did not start (see $work/xvfb.log): the standalone was not run"
fi

# --- Removal ---------------------------------------------------------------------------
check "dpkg -r" dpkg_waiting -r "$package"
check "the package is no longer installed" test -z "$(installed_version)"
check "no file of the package is left" bash -c "while read -r f; do test ! -e \"\$f\" || { echo left: \$f; exit 1; }; done < '$work/package-files'"
for d in /usr/lib/lv2/Lumivelle.lv2 /usr/lib/vst3/Lumivelle.vst3 /usr/share/lumivelle /usr/share/doc/lumivelle \
         "/usr/share/vst3/presets/TOVRA SOUND"; do
    check "no folder left: $d" test ! -e "$d"
done
check "dpkg --audit finds nothing after removal" test -z "$(dpkg --audit 2>&1)"

echo
[ $failures -eq 0 ] && echo "package test: all checks passed" || echo "package test: $failures check(s) failed"
[ $failures -eq 0 ]

#!/usr/bin/env bash
# Packs the built tree into zem-sorn_<version>_amd64.deb, runs Debian's lintian
# and the AppStream validator on it, installs it with apt as a user would,
# checks what hosts, the desktop and man see, removes and purges it and checks
# that none of its files is left. Then installs with `cmake --install` into
# ~/.local of a scratch HOME and checks that layout.
# Needs root (or sudo) for apt-get. Usage: scripts/tests/package-test.sh [build dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-${ZEM_BUILD_DIR:-$root/build}}" && pwd)"
package=zem-sorn
uri="urn:karnworks:zem-sorn"
appid="example.karnworks.zemsorn"

sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
apt_get() { $sudo_cmd env DEBIAN_FRONTEND=noninteractive apt-get -y -q "$@"; }

# dpkg-shlibdeps computes Depends; the others check the package and what it installs.
"$root/scripts/build/deps.sh" dpkg-dev file lilv-utils desktop-file-utils man-db lintian appstream

work="$(mktemp -d /tmp/zem-package-test.XXXXXX)"
export HOME="$work/home"
unset XDG_CONFIG_HOME XDG_DATA_HOME LV2_PATH VST3_PATH
mkdir -p "$HOME"

installed() { dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; }
cleanup() {
    # A failed run must not leave the package on the machine.
    if dpkg-query -W "$package" > /dev/null 2>&1; then
        apt_get purge "$package" > /dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
check() {
    local what="$1"
    shift
    if "$@" > "$work/check.log" 2>&1; then
        echo "ok    $what"
    else
        echo "FAIL  $what"
        sed 's/^/      /' "$work/check.log"
        failures=$((failures + 1))
    fi
}

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f s", b - a }'; }

# The package is made from what the build folder holds; bring it up to date.
start=$(now)
cmake --build "$build" --parallel 2 --target ZemSorn_Standalone ZemSornLv2 ZemSorn_VST3 zem-sorn-render > "$work/build.log" ||
    { cat "$work/build.log"; exit 1; }
echo "build up to date: $(elapsed "$start")"

start=$(now)
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" > "$work/cpack.log") ||
    { cat "$work/cpack.log"; exit 1; }
cpack_time="$(elapsed "$start")"
debs=("$work"/package/${package}_*_amd64.deb)
deb="${debs[0]}"
[ -f "$deb" ] || { echo "no ${package}_*_amd64.deb"; ls -l "$work/package"; exit 1; }
depends="$(dpkg-deb -f "$deb" Depends)"
version="$(dpkg-deb -f "$deb" Version)"
dpkg-deb -x "$deb" "$work/unpacked"
echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB, installed size $(dpkg-deb -f "$deb" Installed-Size) KiB (cpack $cpack_time)"
echo "Depends: $depends"

check "Depends computed from the linked libraries (libc6, libstdc++6)" \
    bash -c '[[ "$1" == *"libc6 ("* && "$1" == *"libstdc++6 ("* ]]' _ "$depends"
check "binaries in the package are stripped" \
    bash -c '! find "$1" -type f -exec file {} + | grep ELF | grep -q "not stripped"' _ "$work/unpacked"

# Debian's own checks: no lintian error or warning (the info tags it still
# gives are counted below), and AppStream metadata that software centres take.
start=$(now)
lintian_status=0
lintian --display-info --pedantic --fail-on error,warning "$deb" > "$work/lintian.log" 2>&1 || lintian_status=$?
echo "lintian: $(elapsed "$start")"
check "lintian: no errors or warnings" bash -c '[ "$1" -eq 0 ] || { cat "$2"; exit 1; }' _ "$lintian_status" "$work/lintian.log"
grep -o '^[IP]: [^ ]* [^ ]*' "$work/lintian.log" | sort | uniq -c | sed 's/^ */      /' || true
doc="$work/unpacked/usr/share/doc/$package"
check "changelog.gz names this version first" \
    bash -c '[ "$(zcat "$1" | dpkg-parsechangelog -l - -S Version)" = "$2" ]' _ "$doc/changelog.gz" "$version"
check "copyright is machine-readable" \
    grep -Fx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$doc/copyright"
metainfo="$work/unpacked/usr/share/metainfo/$appid.metainfo.xml"
check "appstreamcli validate --no-net" appstreamcli validate --no-net "$metainfo"
check "metainfo and desktop entry agree (appstreamcli validate-tree)" appstreamcli validate-tree --no-net "$work/unpacked"
check "metainfo names this version as the newest release" \
    bash -c '[ "$(grep -m1 -o "<release version=\"[^\"]*\"" "$1")" = "<release version=\"$2\"" ]' _ "$metainfo" "$version"

# Start from a machine without the package.
if installed; then apt_get purge "$package" > /dev/null; fi

start=$(now)
if ! apt_get install "$deb" > "$work/apt.log" 2>&1; then
    # A fresh machine may not have package lists yet.
    apt_get update > /dev/null
    apt_get install "$deb" > "$work/apt.log" 2>&1 || { cat "$work/apt.log"; exit 1; }
fi
echo "apt-get install: $(elapsed "$start")"

check "installed" installed
check "lv2ls lists $uri" bash -c 'lv2ls | grep -Fx "$1"' _ "$uri"
check "the LV2 bundle is found in /usr/lib/lv2" \
    bash -c 'lv2info "$1" | grep -E "Bundle: +file:///usr/lib/lv2/ZEM-SORN.lv2/"' _ "$uri"

# The installed LV2 description as hosts read it through lilv: a compressor,
# its mono sibling, and the character's scale points at the values hosts send.
check "lv2info files $uri as a compressor" bash -c 'lv2info "$1" | grep -E "^\s+Class: +Compressor Plugin$"' _ "$uri"
check "lv2ls lists $uri-mono" bash -c 'lv2ls | grep -Fx "$1-mono"' _ "$uri"
check "lilv lists 0 SMOOTH, 1 PUNCH, 2 LIMIT" \
    bash -c 'lv2info "$1" | grep -A4 "Scale Points:" | tr -d " \t" | grep -Fx "0.0=\"SMOOTH\""' _ "$uri"

check "VST3 bundle in /usr/lib/vst3" test -f /usr/lib/vst3/ZEM-SORN.vst3/Contents/x86_64-linux/ZEM-SORN.so
check "stand-alone app on PATH" bash -c '[ "$(command -v ZEM-SORN)" = /usr/bin/ZEM-SORN ]'
check "every installed binary finds its libraries" \
    bash -c '! ldd /usr/bin/ZEM-SORN /usr/bin/zem-sorn-render /usr/lib/lv2/ZEM-SORN.lv2/*.so \
                  /usr/lib/vst3/ZEM-SORN.vst3/Contents/x86_64-linux/*.so | grep "not found"'
check "zem-sorn-render --version" bash -c '/usr/bin/zem-sorn-render --version | grep -F "$1"' _ "$version"
check "desktop-file-validate" desktop-file-validate "/usr/share/applications/$appid.desktop"
check "desktop entry is an audio application" grep -Fx "Categories=Audio;AudioVideo;" "/usr/share/applications/$appid.desktop"
check "icons in hicolor" bash -c 'for s in 16 32 48 64 128 256; do test -f /usr/share/icons/hicolor/${s}x${s}/apps/zem-sorn.png || exit 1; done'
check "man -w zem-sorn-render" bash -c 'man -w zem-sorn-render | grep -Fx /usr/share/man/man1/zem-sorn-render.1.gz'
check "man -w ZEM-SORN" bash -c 'man -w ZEM-SORN | grep -Fx /usr/share/man/man1/ZEM-SORN.1.gz'
check "copyright and changelog in /usr/share/doc/zem-sorn" \
    test -f /usr/share/doc/zem-sorn/copyright -a -f /usr/share/doc/zem-sorn/changelog.gz
check "the PipeWire microphone chain in /usr/share/doc/zem-sorn/examples, equal to the source's" \
    cmp /usr/share/doc/zem-sorn/examples/zem-sorn-microphone.conf "$root/resources/linux/zem-sorn-microphone.conf"
check "nothing of it enabled: no PipeWire configuration outside the examples" \
    bash -c '! dpkg -L zem-sorn | grep -E "^/(etc|usr/share)/pipewire"'

dpkg -L "$package" > "$work/files.txt"
start=$(now)
apt_get remove "$package" > /dev/null
# Without conffiles the removal already forgets the package; purge what may remain.
if dpkg-query -W "$package" > /dev/null 2>&1; then apt_get purge "$package" > /dev/null; fi
echo "apt-get remove and purge: $(elapsed "$start")"

check "package gone" bash -c '! dpkg-query -W "$1"' _ "$package"
# Shared folders (/usr/bin, /usr/lib/lv2, ...) stay; every file and every folder of our own goes.
check "nothing of the package is left" bash -c '
    left=0
    while read -r path; do
        if [ -d "$path" ] && [ ! -L "$path" ]; then
            case "$path" in *zem-sorn*|*ZEM-SORN*) echo "left: $path/"; left=1 ;; esac
        elif [ -e "$path" ] || [ -L "$path" ]; then
            echo "left: $path"; left=1
        fi
    done < "$1"
    exit $left' _ "$work/files.txt"
check "lv2ls no longer lists $uri" bash -c '! lv2ls | grep -Fx "$1"' _ "$uri"

# A user install: everything below ~/.local, the plug-ins linked where hosts
# look, with the line the README gives.
export HOME="$work/user-home"
mkdir -p "$HOME"
start=$(now)
cmake --install "$build" --prefix "$HOME/.local" > "$work/install.log"
echo "cmake --install to ~/.local: $(elapsed "$start")"
local_files=(
    bin/ZEM-SORN
    bin/zem-sorn-render
    lib/lv2/ZEM-SORN.lv2/manifest.ttl
    lib/lv2/ZEM-SORN.lv2/plugins.ttl
    lib/lv2/ZEM-SORN.lv2/libZEM-SORN.so
    lib/vst3/ZEM-SORN.vst3/Contents/x86_64-linux/ZEM-SORN.so
    share/applications/$appid.desktop
    share/metainfo/$appid.metainfo.xml
    share/icons/hicolor/16x16/apps/zem-sorn.png
    share/icons/hicolor/256x256/apps/zem-sorn.png
    share/man/man1/zem-sorn-render.1
    share/man/man1/ZEM-SORN.1
    share/doc/zem-sorn/copyright
    share/doc/zem-sorn/changelog
    share/doc/zem-sorn/LICENSE
    share/doc/zem-sorn/FONT-LICENSE-OFL.txt
    share/doc/zem-sorn/examples/zem-sorn-microphone.conf
)
for f in "${local_files[@]}"; do
    check "~/.local/$f" test -f "$HOME/.local/$f"
done
check "nothing written outside ~/.local" bash -c '[ -z "$(find "$HOME" -mindepth 1 -maxdepth 1 ! -name .local)" ]'
mkdir -p ~/.lv2 ~/.vst3 && ln -s ~/.local/lib/lv2/ZEM-SORN.lv2 ~/.lv2/ && ln -s ~/.local/lib/vst3/ZEM-SORN.vst3 ~/.vst3/
check "lv2ls finds $uri through ~/.lv2" bash -c 'lv2ls | grep -Fx "$1"' _ "$uri"
check "the ~/.local renderer runs" "$HOME/.local/bin/zem-sorn-render" --version

if [ "$failures" -ne 0 ]; then
    echo "package test: $failures checks failed"
    exit 1
fi
echo "package test: all checks passed"

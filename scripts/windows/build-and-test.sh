#!/usr/bin/env bash
# Cross-builds the Windows x64 stand-alone app and VST3 into build-windows/
# (or $ZEM_WINDOWS_BUILD_DIR) and tests them under Wine:
#   - the unit tests (zem_tests.exe) through CTest,
#   - the processor's output against the Linux build's (needs the Linux build
#     in build/ or $ZEM_BUILD_DIR; its zem_render_check is built when missing),
#   - the stand-alone app starting on a virtual display, with a screenshot,
#   - the setup program (build-windows/ZEM-SORN-<version>-x64-setup.exe):
#     install, upgrade and uninstall in throw-away prefixes.
# Toolchain, image libraries and the Wine prefix are cached in the build folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${ZEM_WINDOWS_BUILD_DIR:-$root/build-windows}"
linux_build="${ZEM_BUILD_DIR:-$root/build}"
# The Linux build's optimisation (-O2), without the debug info: MinGW's is
# large and slow to link.
config=RelWithDebInfo
# Largest accepted difference between the Linux and the Windows render; both
# run the same float code, only the C library's maths may differ in the last bit.
tolerance="${ZEM_RENDER_TOLERANCE:-1e-5}"

export CCACHE_BASEDIR="$root"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"

step() { echo "== windows: $*"; }
started=$SECONDS

step "toolchain and libraries"
"$root/scripts/windows/deps.sh" "$build/deps"

step "configure and build ($config)"
cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 \
    -DZEM_WINDOWS_DEPS="$build/deps/prefix" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$root/scripts/windows/wine.sh;$build/wine/prefix" \
    -DCMAKE_BUILD_TYPE=$config \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
    -DZEM_BUILD_BENCHMARKS=OFF > "$build/configure.log" || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" --parallel 2

artefacts="$build/ZemSorn_artefacts/$config"
app="$artefacts/Standalone/ZEM-SORN.exe"
vst3="$artefacts/VST3/ZEM-SORN.vst3/Contents/x86_64-win/ZEM-SORN.vst3"

step "imported DLLs"
# Everything is linked statically: only DLLs that come with Windows may appear.
for binary in "$app" "$vst3" "$build/tests/zem_tests.exe"; do
    dlls="$(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort -u)"
    foreign="$(echo "$dlls" | grep -i -E '^(lib|zlib|png|jpeg)' || true)"
    echo "$(basename "$binary"): $(echo $dlls)"
    [ -z "$foreign" ] || { echo "windows: $(basename "$binary") needs non-system DLLs: $foreign" >&2; exit 1; }
done

step "Wine prefix"
# A template prefix is made once per Wine version; every test run gets a fresh
# copy of it. Wine links the profile's Documents, Desktop etc. to $HOME: here
# they become plain folders so no test reaches the real user's files.
wine_version="$(WINEDEBUG=-all wine --version)"
template="$build/wine/template"
if [ "$(cat "$template.version" 2>/dev/null)" != "$wine_version" ]; then
    rm -rf "$template" "$template.version"
    mkdir -p "$build/wine/home"
    HOME="$build/wine/home" WINEPREFIX="$template" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY= \
        wineboot -i > "$build/wine/wineboot.log" 2>&1 || { cat "$build/wine/wineboot.log"; exit 1; }
    WINEPREFIX="$template" wineserver -w
    for link in "$template"/drive_c/users/*/*; do
        if [ -L "$link" ]; then rm "$link" && mkdir "$link"; fi
    done
    echo "$wine_version" > "$template.version"
fi
prefix="$build/wine/prefix"
source "$root/scripts/windows/wine-prefix.sh"
fresh_wine_prefix "$template" "$prefix"

export WINEPREFIX="$prefix" WINEDEBUG=-all
export HOME="$build/wine/home"

step "virtual display"
xvfb_pid=""
cleanup() {
    WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
source "$root/scripts/tests/virtual-display.sh"
start_virtual_display "$build/wine/xvfb.log" -screen 0 1400x900x24 \
    || { echo "windows: Xvfb did not start" >&2; cat "$build/wine/xvfb.log" >&2; exit 1; }
xvfb_pid=$virtual_display_pid
# One Wine server for the whole run instead of one per test.
wineserver -p

step "audio: Windows build against Linux build"
linux_render_check="$linux_build/tests/windows/zem_render_check"
if [ ! -x "$linux_render_check" ]; then
    ZEM_BUILD_DIR="$linux_build" "$root/scripts/build/build.sh" > "$build/linux-build.log" || { tail -50 "$build/linux-build.log"; exit 1; }
fi
"$linux_render_check" render "$build/render-linux.raw"
"$root/scripts/windows/wine.sh" "$prefix" "$build/tests/windows/zem_render_check.exe" render "$(winepath -w "$build/render-windows.raw")"
"$linux_render_check" compare "$build/render-linux.raw" "$build/render-windows.raw" "$tolerance"

step "stand-alone app on the virtual display"
"$root/scripts/windows/stand-alone-check.sh" "$prefix" "$app" "$build/standalone-window.png"

step "installer: make it, then install, upgrade and uninstall under Wine"
installer_started=$SECONDS
"$root/scripts/windows/installer-check.sh" "$build" "$template"
echo "installer checks took $((SECONDS - installer_started)) s"

step "unit tests under Wine"
# Left out under Wine, with the reason:
# - the preset library tests' fixture (PresetFolder.*, PresetEdited.*, and PresetFileSafety
#   tests that use it) refuses to run unless HOME is the Linux test runner's
#   /tmp/zem-test-home-* folder; on Windows the user's folders come from the
#   shell (here inside the throw-away Wine prefix), and XDG folders do not exist.
skipped='^(PresetFolder\.|PresetEdited\.|PresetFileSafety\.(RefusesFilesThatAreNotSafePresetDocuments|RefusesMissingFilesAndFolders|AcceptsHarmlessVariations|FolderThatCannotBeCreatedFailsQuietly|TargetThatIsAFolderIsNotReplaced)$)'
echo "left out under Wine: $skipped"
cd "$build"
# One at a time: every test process shares the prefix's Documents folder (the
# theme and window-size files), which the Linux runs keep apart with a private HOME.
ctest --output-on-failure --parallel 1 -E "$skipped"

step "done in $((SECONDS - started)) s"

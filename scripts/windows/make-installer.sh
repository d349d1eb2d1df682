#!/usr/bin/env bash
# Makes the Windows setup program from the cross build's artefacts:
#   make-installer.sh <build-windows folder> [version] [out.exe]
# The version defaults to the project's; giving another one repackages the
# same binaries (the upgrade checks use it). Prints the setup's path.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "$1" && pwd)"
project_version="$(sed -n 's/^project(ZemSorn VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
version="${2:-$project_version}"
out="${3:-$build/ZEM-SORN-$version-x64-setup.exe}"
artefacts="$build/ZemSorn_artefacts/RelWithDebInfo"

[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "make-installer: version must be X.Y.Z, not '$version'" >&2; exit 1; }
for f in "$artefacts/Standalone/ZEM-SORN.exe" "$artefacts/VST3/ZEM-SORN.vst3" "$build/windows/ZEM-SORN.ico"; do
    [ -e "$f" ] || { echo "make-installer: $f is missing (build first)" >&2; exit 1; }
done

stage="$build/installer/stage"
rm -rf "$stage"
mkdir -p "$stage/licences"
cp "$artefacts/Standalone/ZEM-SORN.exe" "$build/windows/ZEM-SORN.ico" "$stage/"
cp -r "$artefacts/VST3/ZEM-SORN.vst3" "$stage/"
cp "$root/LICENSE" "$stage/licences/LICENSE.txt"
cp "$root/resources/OFL.txt" "$stage/licences/OFL.txt"

# Third-party code compiled into the Windows binaries, with each licence as
# its source ships it. Windows wants CRLF line ends in plain-text files.
third_party="$stage/licences/THIRD-PARTY.txt"
{
    cat "$root/resources/windows/third-party-header.txt"
    notice() { # <title> <file>...
        local title="$1" f
        shift
        printf '\n\n==== %s ====\n\n' "$title"
        for f in "$@"; do
            [ -f "$f" ] || { echo "make-installer: licence text $f is missing" >&2; exit 1; }
            cat "$f"
        done
    }
    notice "JUCE, the VST3 SDK and the LV2 headers (as Debian ships them)" /usr/share/doc/juce-modules-source/copyright
    notice "libpng" "$(ls -d "$build"/deps/src/libpng1.6-*/LICENSE | head -n1)"
    notice "libjpeg-turbo" "$(ls -d "$build"/deps/src/libjpeg-turbo-*/LICENSE.md | head -n1)" \
        "$(ls -d "$build"/deps/src/libjpeg-turbo-*/README.ijg | head -n1)"
    notice "zlib" /usr/share/doc/libz-mingw-w64-dev/copyright
    notice "MinGW-w64 runtime" /usr/share/doc/mingw-w64-common/copyright
    notice "GCC runtime libraries (libstdc++, libgcc) with the GCC Runtime Library Exception" \
        /usr/share/doc/gcc-mingw-w64-base/copyright
} > "$third_party"
for f in "$stage/licences"/*.txt; do
    sed -i 's/\r$//; s/$/\r/' "$f"
done

mkdir -p "$(dirname "$out")"
makensis -V2 -NOCD -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$out" \
    "$root/resources/windows/installer.nsi" >&2
echo "$out"

#!/usr/bin/env bash
# Installs the MinGW-w64 toolchain, Wine and NSIS, and cross-builds the static
# Windows libraries JUCE needs (Debian's JUCE carries no bundled libpng or
# libjpeg) plus GoogleTest into a prefix:  deps.sh <deps-folder>
# Each library is built once; a stamp file records what was built.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
deps="$(mkdir -p "$1" && cd "$1" && pwd)"
prefix="$deps/prefix"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"

"$root/scripts/build/deps.sh" \
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev \
    wine wine64 dpkg-dev x11-utils imagemagick nsis python3

# Debian's own sources of the image libraries, fetched through a private apt
# configuration so the system's sources, lists and caches stay untouched.
apt_private() {
    local apt="$deps/apt"
    if [ ! -f "$apt/sources.list" ]; then
        mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/parts"
        local uri suite
        uri="$(sed -n 's/^URIs:[[:space:]]*//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n1)"
        suite="$(. /etc/os-release && echo "$VERSION_CODENAME")"
        echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] ${uri:-http://deb.debian.org/debian} $suite main" \
            > "$apt/sources.list"
    fi
    apt-get -q \
        -o Dir::Etc::SourceList="$apt/sources.list" \
        -o Dir::Etc::SourceParts="$apt/parts" \
        -o Dir::State::Lists="$apt/lists" \
        -o Dir::Cache="$apt/cache" \
        -o APT::Sandbox::User=root \
        "$@"
}

# fetch_source <source package> <folder glob>: unpacks into $deps/src once.
fetch_source() {
    local pkg="$1" pattern="$2"
    mkdir -p "$deps/src"
    local dir
    dir="$(find "$deps/src" -maxdepth 1 -type d -name "$pattern" | head -n1)"
    if [ -z "$dir" ]; then
        [ -f "$deps/apt/lists/updated" ] || { apt_private update >&2 && touch "$deps/apt/lists/updated"; }
        (cd "$deps/src" && apt_private source "$pkg" >&2)
        dir="$(find "$deps/src" -maxdepth 1 -type d -name "$pattern" | head -n1)"
    fi
    [ -n "$dir" ] || { echo "windows/deps.sh: no source for $pkg" >&2; exit 1; }
    echo "$dir"
}

# cross_build <name> <source dir> [cmake options...]
cross_build() {
    local name="$1" src="$2"
    shift 2
    local stamp="$prefix/.built-$name"
    [ -f "$stamp" ] && return 0
    echo "windows/deps.sh: building $name"
    rm -rf "$deps/build-$name"
    cmake -S "$src" -B "$deps/build-$name" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_POLICY_DEFAULT_CMP0074=NEW \
        "$@" > "$deps/build-$name.log"
    cmake --build "$deps/build-$name" --parallel 2 >> "$deps/build-$name.log"
    cmake --install "$deps/build-$name" >> "$deps/build-$name.log"
    rm -rf "$deps/build-$name"
    touch "$stamp"
}

mkdir -p "$prefix"

png_src="$(fetch_source libpng1.6 'libpng1.6-*')"
cross_build libpng "$png_src" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=ON -DSKIP_INSTALL_PROGRAMS=ON

jpeg_src="$(fetch_source libjpeg-turbo 'libjpeg-turbo-*')"
cross_build libjpeg-turbo "$jpeg_src" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF \
    -DWITH_JPEG8=OFF -DCMAKE_INSTALL_DEFAULT_LIBDIR=lib
# JUCE builds libjpeg with JPEG_INTERNALS, which needs jpegint.h beside
# jpeglib.h, as Debian's libjpeg-dev ships it.
cp "$jpeg_src/jpegint.h" "$prefix/include/"

cross_build googletest /usr/src/googletest -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=ON

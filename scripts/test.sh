#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Then the unit tests
# run again under the sanitizers and the fuzz targets run (ZEM_SKIP_SANITIZERS=1
# skips both). The Windows build is cross-built and tested under Wine too when
# its toolchain is installed or ZEM_WINDOWS=1 (ZEM_WINDOWS=0 skips it).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZEM_BUILD_DIR:-$root/build}"
"$root/scripts/build/deps.sh"
"$root/scripts/build/build.sh"
(cd "$build" && ctest --output-on-failure --parallel "$(nproc)")

if [ "${ZEM_SKIP_SANITIZERS:-0}" != 1 ]; then
    "$root/scripts/tests/sanitizers.sh"
    "$root/scripts/tests/fuzz.sh"
fi

windows="${ZEM_WINDOWS:-}"
if [ -z "$windows" ] && command -v x86_64-w64-mingw32-g++-posix > /dev/null && command -v wine > /dev/null; then
    windows=1
fi
if [ "$windows" = 1 ]; then
    "$root/scripts/windows/build-and-test.sh"
fi

# The README's pictures of the window (fails when the editor cannot be painted),
# then the Debian package and a ~/.local install (apt-get: root or sudo).
"$root/scripts/assets/make-docs.sh" "$build"
"$root/scripts/tests/package-test.sh" "$build"

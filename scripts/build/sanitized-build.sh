#!/usr/bin/env bash
# Configures and builds targets with clang and a sanitizer into a folder of
# the build tree:
#   sanitized-build.sh asan TARGET...  build/asan: AddressSanitizer and
#       UndefinedBehaviorSanitizer, plus libFuzzer's coverage, so the unit
#       tests and the fuzz targets share one compile of the code
#   sanitized-build.sh tsan TARGET...  build/tsan: ThreadSanitizer
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${ZEM_BUILD_DIR:-$root/build}"
kind="$1"
shift

"$root/scripts/build/deps.sh" clang libclang-rt-14-dev
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"

common="-fno-omit-frame-pointer -fno-sanitize-recover=all"
case "$kind" in
    asan) flags="-fsanitize=address,undefined,fuzzer-no-link $common"; fuzz=ON ;;
    tsan) flags="-fsanitize=thread $common"; fuzz=OFF ;;
    *) echo "usage: $0 asan|tsan TARGET..." >&2; exit 2 ;;
esac

# ZEM_SANITIZE leaves out the audio-thread probe: it replaces malloc and the
# pthread lock calls, which the sanitizers' runtimes intercept themselves.
# -O1 with line tables keeps the reports readable and the compile short.
cmake -S "$root" -B "$build/$kind" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" \
    -DZEM_SANITIZE=ON -DZEM_FUZZ=$fuzz -DZEM_BUILD_BENCHMARKS=OFF > "$build/$kind.configure.log" 2>&1 \
    || { cat "$build/$kind.configure.log"; exit 1; }
cmake --build "$build/$kind" --parallel "$(nproc)" --target "$@"

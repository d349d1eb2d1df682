#!/usr/bin/env bash
# Configures and builds into build/ (or $ZEM_BUILD_DIR): everything, or only
# the targets named in $ZEM_BUILD_TARGETS (space-separated). Arguments go to
# the configure step.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${ZEM_BUILD_DIR:-$root/build}"

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"

targets=()
for t in ${ZEM_BUILD_TARGETS:-}; do
    targets+=(--target "$t")
done

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${ZEM_BUILD_TYPE:-RelWithDebInfo}" "$@"
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"

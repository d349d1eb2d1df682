#!/usr/bin/env bash
# Configures and builds everything into build/ (or $ZEM_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${ZEM_BUILD_DIR:-$root/build}"

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${ZEM_BUILD_TYPE:-RelWithDebInfo}" "$@"
cmake --build "$build" --parallel "$(nproc)"

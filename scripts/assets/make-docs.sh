#!/usr/bin/env bash
# Paints the editor headless in both themes into docs/zem-sorn-dark.png and
# docs/zem-sorn-light.png (the pictures in the README). Fails when the editor
# cannot be painted. Usage: scripts/assets/make-docs.sh [build dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-${ZEM_BUILD_DIR:-$root/build}}"

[ -f "$build/CMakeCache.txt" ] || "$root/scripts/build/build.sh"
cmake --build "$build" --parallel 2 --target zem-snapshot

# The editor remembers its theme and size below HOME: never the user's own.
home="$(mktemp -d /tmp/zem-docs-home.XXXXXX)"
trap 'rm -rf "$home"' EXIT
HOME="$home" env -u XDG_CONFIG_HOME "$build/tests/programs/zem-snapshot" "$root/docs"

#!/usr/bin/env bash
# Installs what is missing, builds the stand-alone app alone (no tests, no
# benchmarks, no tools) and starts it. The build folder is the one
# scripts/test.sh uses, configured the same way, so a later test run reuses
# what was built here.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build/deps.sh"
ZEM_BUILD_TARGETS=ZemSorn_Standalone "$root/scripts/build/build.sh"
exec "${ZEM_BUILD_DIR:-$root/build}/ZemSorn_artefacts/${ZEM_BUILD_TYPE:-RelWithDebInfo}/Standalone/ZEM-SORN" "$@"

#!/usr/bin/env bash
# Installs what is missing, builds, and starts the stand-alone app.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build/deps.sh"
"$root/scripts/build/build.sh"
exec "${ZEM_BUILD_DIR:-$root/build}/ZemSorn_artefacts/RelWithDebInfo/Standalone/ZEM-SORN" "$@"

#!/usr/bin/env bash
# Runs a Windows program under Wine in the given prefix, quietly:
#   wine.sh <wine prefix> <program.exe> [args...]
# The cross build uses it as its test emulator, so every test runs in the
# build's own throw-away prefix and never in the user's ~/.wine.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
export WINEPREFIX="$1"
shift
[ -d "$WINEPREFIX/drive_c" ] || { echo "wine.sh: no Wine prefix at $WINEPREFIX (run scripts/windows/build-and-test.sh)" >&2; exit 1; }
# Wine links the profile's folders to $HOME when it makes a prefix: never the user's.
export HOME="${WINEPREFIX%/*}/home"
mkdir -p "$HOME"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# Wine's ALSA driver finds the null device of this private configuration
# instead of whatever sound hardware (or none) the machine has.
export ALSA_CONFIG_PATH="${ALSA_CONFIG_PATH:-$root/tests/windows/wine/asound.conf}"
exec wine "$@"

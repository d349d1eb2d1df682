#!/usr/bin/env bash
# The stand-alone app started with neither DISPLAY nor WAYLAND_DISPLAY: a
# message on stderr and a failing exit status, not a crash.
# Usage: scripts/tests/standalone-no-display.sh STANDALONE_APP
set -euo pipefail
app=$1
home=$(mktemp -d /tmp/zem-no-display.XXXXXX)
trap 'rm -rf "$home"' EXIT

status=0
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" timeout 60 "$app" >"$home/out.txt" 2>"$home/err.txt" || status=$?
echo "exit status $status; stderr: $(cat "$home/err.txt")"
[ "$status" -ne 0 ] || { echo "FAIL: the app exited with 0 without a display"; exit 1; }
[ "$status" -lt 124 ] || { echo "FAIL: status $status: a crash, a signal or a hang, not a refusal"; exit 1; }
grep -q "needs a graphical session" "$home/err.txt" || { echo "FAIL: no word of the missing display on stderr"; exit 1; }
echo "without a display the app says so and exits with $status"

#!/usr/bin/env bash
# Starts the Windows stand-alone app under Wine on the current (virtual)
# display, waits for its window and saves a screenshot of it:
#   windows-stand-alone-check.sh <wine prefix> <ZEM-SORN.exe> <out.png>
# Fails when no window appears or the window shows a single flat colour.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
prefix="$1" app="$2" png="$3"
title="ZEM-SORN"

"$root/scripts/windows-wine.sh" "$prefix" "$app" > "${png%.png}.log" 2>&1 &
app_pid=$!
trap 'kill "$app_pid" 2>/dev/null || true' EXIT

window=""
for _ in $(seq 120); do
    window="$(xwininfo -root -tree 2>/dev/null | grep -F "\"$title\"" | awk '{print $1}' | head -n1 || true)"
    [ -n "$window" ] && break
    kill -0 "$app_pid" 2>/dev/null || { echo "stand-alone: the app exited early" >&2; cat "${png%.png}.log" >&2; exit 1; }
    sleep 0.5
done
[ -n "$window" ] || { echo "stand-alone: no \"$title\" window within 60 s" >&2; exit 1; }

sleep 3 # let it paint
xwininfo -id "$window" | grep -E "Width|Height|Map State"
import -window "$window" "$png"
import -window root "${png%.png}-screen.png"

colours="$(/usr/bin/convert "$png" -format '%k' info:)"
echo "stand-alone: window $window saved to $png ($colours colours)"
[ "$colours" -gt 16 ] || { echo "stand-alone: the window looks empty" >&2; exit 1; }

#!/usr/bin/env bash
# Starts the Windows stand-alone app under Wine on the current (virtual)
# display, waits for its window and saves a screenshot of it:
#   stand-alone-check.sh <wine prefix> <ZEM-SORN.exe> <out.png>
# Fails when no window appears or the window shows a single flat colour.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
prefix="$1" app="$2" png="$3"
title="ZEM-SORN"
log="${png%.png}.log"

"$root/scripts/windows/wine.sh" "$prefix" "$app" > "$log" 2>&1 &
app_pid=$!
trap 'kill "$app_pid" 2>/dev/null || true' EXIT

# The mapped top-level window with the app's title; Wine may create and
# replace windows while the app starts, so ids are looked up afresh.
viewable_window() {
    local id
    for id in $(xwininfo -root -tree 2>/dev/null | grep -F "\"$title\"" | awk '{print $1}'); do
        if xwininfo -id "$id" 2>/dev/null | grep -q "IsViewable"; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

captured=""
for _ in $(seq 120); do
    kill -0 "$app_pid" 2>/dev/null || { echo "stand-alone: the app exited early" >&2; cat "$log" >&2; exit 1; }
    if viewable_window > /dev/null; then
        sleep 3 # let it paint
        if window="$(viewable_window)" && import -window "$window" "$png" 2>/dev/null; then
            captured="$window"
            break
        fi
    fi
    sleep 0.5
done
[ -n "$captured" ] || { echo "stand-alone: no \"$title\" window within 60 s" >&2; cat "$log" >&2; exit 1; }

xwininfo -id "$captured" | grep -E "Width|Height" || true
import -window root "${png%.png}-screen.png"

colours="$(/usr/bin/convert "$png" -format '%k' info:)"
echo "stand-alone: window $captured saved to $png ($colours colours)"
[ "$colours" -gt 16 ] || { echo "stand-alone: the window looks empty" >&2; exit 1; }

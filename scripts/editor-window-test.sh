#!/usr/bin/env bash
# Starts the stand-alone app on a private X server, checks that the editor shows in its
# window, saves a screenshot, resizes the window and checks that the width is remembered.
# Usage: editor-window-test.sh <build folder>
set -euo pipefail

build="$(cd "${1:?usage: editor-window-test.sh <build folder>}" && pwd)"
app="$(find "$build/ZemSorn_artefacts" -path '*/Standalone/ZEM-SORN' -type f -perm -u+x | head -n 1)"
[[ -x "$app" ]] || { echo "stand-alone app not found under $build"; exit 1; }

need=()
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xdotool >/dev/null || need+=(xdotool)
command -v import >/dev/null || need+=(imagemagick)
if ((${#need[@]})); then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq "${need[@]}" >/dev/null
fi

out="$build/test-output"
mkdir -p "$out"
home="$(mktemp -d /tmp/zem-window-home-XXXXXX)"
xvfb_pid=""
app_pid=""

cleanup() {
    [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$home"
}
trap cleanup EXIT

source "$(dirname "$0")/virtual-display.sh"
start_virtual_display "$out/xvfb.log" -screen 0 2200x1400x24 || exit 1
xvfb_pid=$virtual_display_pid

export HOME="$home"
unset XDG_CONFIG_HOME XDG_DOCUMENTS_DIR
size_file="$home/Documents/KARNWORKS/ZEM/window_ZEM-SORN.txt"

start_app() {
    "$app" >"$out/editor-window-app.log" 2>&1 &
    app_pid=$!
    window=""
    for _ in $(seq 600); do
        window="$(xdotool search --onlyvisible --name '^ZEM-SORN$' 2>/dev/null | head -n 1 || true)"
        [[ -n "$window" ]] && break
        kill -0 "$app_pid" 2>/dev/null || { echo "app exited during start-up"; cat "$out/editor-window-app.log"; exit 1; }
        sleep 0.1
    done
    [[ -n "$window" ]] || { echo "no window appeared"; exit 1; }
    # The first paints: a shot of the window holds the editor's many colours.
    for _ in $(seq 120); do
        import -window "$window" "$out/editor-window-start.png" 2>/dev/null \
            && [[ "$(convert "$out/editor-window-start.png" -format '%k' info:)" -gt 200 ]] && break
        sleep 0.25
    done
}

# Quits through the application's own quit path (SIGINT) and expects a clean exit.
stop_app() {
    kill -INT "$app_pid"
    local status=0
    for _ in $(seq 600); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$app_pid" 2>/dev/null; then echo "app did not quit"; exit 1; fi
    wait "$app_pid" || status=$?
    app_pid=""
    [[ $status -eq 0 ]] || { echo "app exited with status $status"; exit 1; }
}

window_width() { xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p'; }

start_app
shot="$out/editor-window.png"
import -window "$window" "$shot"
colours="$(convert "$shot" -format '%k' info:)"
echo "window $(window_width) wide, screenshot $shot with $colours colours"
[[ "$colours" -gt 200 ]] || { echo "the window shows no editor"; exit 1; }

# The theme toggle sits 126 design units left of the right edge of the editor's 1100-unit design.
before="$(convert "$shot" -format '%[fx:mean]' info:)"

xdotool windowsize "$window" 900 620
# The app stores a new size a moment after it took it.
for _ in $(seq 240); do [[ -s "$size_file" ]] && break; sleep 0.25; done
import -window "$window" "$out/editor-window-resized.png"
stop_app

[[ -f "$size_file" ]] || { echo "window size was not stored"; exit 1; }
stored="$(cat "$size_file")"
echo "stored width: $stored"
[[ "$stored" =~ ^[0-9]+$ && "$stored" -ge 660 && "$stored" -le 1760 && "$stored" -ne 1100 ]] \
    || { echo "unexpected stored width '$stored'"; exit 1; }

start_app
import -window "$window" "$out/editor-window-reopened.png"
reopened="$(convert "$out/editor-window-reopened.png" -format '%w' info:)"
echo "reopened window: $reopened wide (mean before resize $before)"
[[ "$reopened" -ge "$stored" && "$reopened" -lt 1100 ]] || { echo "the stored width was not restored"; exit 1; }
stop_app
echo "editor window test passed"

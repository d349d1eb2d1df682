#!/usr/bin/env bash
# Starts the stand-alone app on a private X server, checks that the editor shows in its
# window, saves a screenshot, saves a preset through the save dialog with the keyboard
# (and once more over it, answering the replace question with Escape, then Return),
# resizes the window and checks that the width is remembered. With the unit tests'
# program as second argument, first runs the unit tests that need a display there.
# Usage: editor-window-test.sh <build folder> [zem_tests]
set -euo pipefail

build="$(cd "${1:?usage: editor-window-test.sh <build folder> [zem_tests]}" && pwd)"
unit_tests="${2:-}"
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
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# Unit tests of desktop windows (the save dialog); they keep their own HOME.
if [[ -n "$unit_tests" ]]; then
    ZEM_REQUIRE_DISPLAY=1 "$unit_tests" --gtest_filter='*OnDisplay.*' --gtest_brief=1
fi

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

# Where the editor's top-left corner is on the screen: the window holds the 1100x700
# editor with an even border left, right and below, and its title bar above.
editor_origin() {
    eval "$(xdotool getwindowgeometry --shell "$window" | sed 's/^/local /')"
    local border=$(( (WIDTH - 1100) / 2 ))
    editor_x=$(( X + border ))
    editor_y=$(( Y + HEIGHT - border - 700 ))
}

# "Save preset..." from the preset menu, a typed name and Return, as a user does it;
# with "keys" as second argument the menu is opened from the keyboard too.
save_preset_with_keyboard() {
    local name="$1" folder="$home/Documents/KARNWORKS/ZEM-SORN/Presets"
    editor_origin
    if [[ "${2:-click}" == keys ]]; then
        # From the theme switch back past ›, ‹ to the preset box; Return opens its menu.
        xdotool key shift+Tab shift+Tab shift+Tab Return
    else
        xdotool mousemove $(( editor_x + 800 )) $(( editor_y + 45 )) click 1
    fi
    sleep 0.5
    # The menu ends with "Save preset..." and "Open presets folder": up twice from the end.
    xdotool key Up Up Return
    local dialog=""
    for _ in $(seq 50); do
        dialog="$(xdotool search --onlyvisible --name '^Save preset$' 2>/dev/null | head -n 1 || true)"
        [[ -n "$dialog" ]] && break
        sleep 0.1
    done
    [[ -n "$dialog" ]] || { echo "the save dialog did not open"; import -window root "$out/save-dialog-missing.png"; exit 1; }
    sleep 0.5
    import -window root "$out/save-dialog.png"
    xdotool type --delay 40 "$name"
    xdotool key Return
    for _ in $(seq 50); do [[ -f "$folder/$name.zemp" ]] && break; sleep 0.1; done
    import -window root "$out/save-dialog-after.png"
    local written
    written="$(cd "$folder" 2>/dev/null && ls -1 ./*.zemp 2>/dev/null | sed 's|^\./||' | tr '\n' ';' || true)"
    echo "presets after saving: $written"
    [[ "$written" == "$name.zemp;" ]] || { echo "typing '$name' and Return did not save it as $name.zemp"; exit 1; }
}

# Keyboard only: Tab from the window's own focus enters the editor; the theme switch is
# the fourth control (preset box, previous, next, theme). Space flips it and the choice
# is stored. A click on the footer first gives the window the keyboard without moving it.
theme_file="$home/Documents/KARNWORKS/ZEM/theme.txt"
flip_theme_with_keyboard() {
    local want="$1"
    editor_origin
    xdotool mousemove $(( editor_x + 550 )) $(( editor_y + 690 )) click 1
    sleep 0.3
    xdotool key Tab Tab Tab Tab space
    for _ in $(seq 50); do [[ "$(cat "$theme_file" 2>/dev/null)" == "$want" ]] && break; sleep 0.1; done
    import -window "$window" "$out/editor-window-keyboard-$want.png"
    [[ "$(cat "$theme_file" 2>/dev/null)" == "$want" ]] \
        || { echo "Tab and Space did not switch the theme to $want (theme file: '$(cat "$theme_file" 2>/dev/null)')"; exit 1; }
    echo "Tab x4 and Space switched the theme to $want"
}

# "Save preset..." under the name of an existing preset: the replace question must
# come up; KEY answers it (Escape cancels, Return replaces). Prints the file's time after.
answer_replace_with_keyboard() {
    local name="$1" key="$2" folder="$home/Documents/KARNWORKS/ZEM-SORN/Presets"
    editor_origin
    xdotool mousemove $(( editor_x + 800 )) $(( editor_y + 45 )) click 1
    sleep 0.5
    xdotool key Up Up Return
    local dialog="" question=""
    for _ in $(seq 50); do
        dialog="$(xdotool search --onlyvisible --name '^Save preset$' 2>/dev/null | head -n 1 || true)"
        [[ -n "$dialog" ]] && break
        sleep 0.1
    done
    [[ -n "$dialog" ]] || { echo "the save dialog did not open" >&2; exit 1; }
    sleep 0.5
    xdotool type --delay 40 "$name"
    xdotool key Return
    for _ in $(seq 50); do
        question="$(xdotool search --onlyvisible --name '^Replace preset$' 2>/dev/null | head -n 1 || true)"
        [[ -n "$question" ]] && break
        sleep 0.1
    done
    [[ -n "$question" ]] || { echo "saving over $name.zemp did not ask first" >&2; import -window root "$out/replace-question-missing.png"; exit 1; }
    sleep 0.5
    import -window root "$out/replace-question.png"
    xdotool key "$key"
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name '^Replace preset$' >/dev/null 2>&1 || break
        sleep 0.1
    done
    sleep 0.5
    stat -c %y "$folder/$name.zemp"
}

start_app
shot="$out/editor-window.png"
import -window "$window" "$shot"
colours="$(convert "$shot" -format '%k' info:)"
echo "window $(window_width) wide, screenshot $shot with $colours colours"
[[ "$colours" -gt 200 ]] || { echo "the window shows no editor"; exit 1; }

flip_theme_with_keyboard light
save_preset_with_keyboard "Lead" keys
saved_at="$(stat -c %y "$home/Documents/KARNWORKS/ZEM-SORN/Presets/Lead.zemp")"
[[ "$(answer_replace_with_keyboard Lead Escape)" == "$saved_at" ]] || { echo "Cancel (Escape) replaced Lead.zemp"; exit 1; }
[[ "$(answer_replace_with_keyboard Lead Return)" != "$saved_at" ]] || { echo "Replace (Return) left Lead.zemp as it was"; exit 1; }
echo "saving over Lead asked first: Escape kept the file, Return replaced it"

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

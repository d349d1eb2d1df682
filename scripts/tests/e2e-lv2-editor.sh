#!/usr/bin/env bash
# The LV2 plug-in's editor in jalv.gtk3 on a virtual display and a JACK
# server: the window opens embedded in the host's, shows the press knob where
# the host's control puts it, and a drag on the knob and the header's
# next-preset button reach the sound.
source "$(dirname "$0")/e2e-common.sh"
e2e_need jalv x11-utils
bundle=${ZEM_LV2_BUNDLE:-$artefacts/LV2/ZEM-SORN.lv2}
e2e_need_file "$bundle" "$probe" "$reference"
mkdir -p "$work/lv2"
ln -s "$bundle" "$work/lv2/"
ln -s /usr/lib/lv2/core.lv2 "$work/lv2/"
export LV2_PATH=$work/lv2

e2e_start_display
e2e_start_jack 256

# The editor's own X window, embedded in the host's: 1100x700 at the design size.
editor_window() {
    xwininfo -root -tree | awk '/ 1100x700\+/ { print $1; exit }'
}
e2e_editor_origin() {
    local wid
    wid=$(editor_window)
    [ -n "$wid" ] || fail "no 1100x700 editor window on the display"
    eval "$(xwininfo -id "$wid" | awk -F: '/Absolute upper-left X/ { gsub(/ /, "", $2); print "editor_x=" $2 } /Absolute upper-left Y/ { gsub(/ /, "", $2); print "editor_y=" $2 }')"
}

open_editor() { # NAME [jalv options]
    local name=$1
    shift
    jalv.gtk3 -n "$name" -x "$@" "$lv2uri" </dev/null >"$out/$name.log" 2>&1 &
    started_pids+=($!)
    e2e_wait_for 30 jack_lsp "$name:" || { cat "$out/$name.log" >&2; fail "jalv.gtk3 did not start the plug-in"; }
    e2e_wait_for 60 bash -c "xwininfo -root -tree | grep -q ' 1100x700+'" || { cat "$out/$name.log" >&2; e2e_screenshot "$name-failed"; fail "the editor did not open in jalv.gtk3"; }
    e2e_editor_settled "$name"
}
close_editor() {
    kill "${started_pids[-1]}"
    wait "${started_pids[-1]}" 2>/dev/null || true
    unset 'started_pids[-1]'
    e2e_wait_for 30 bash -c "! xwininfo -root -tree | grep -q ' 1100x700+'" || fail "the editor did not close"
}
knob=(40 120 250 230) # the press knob's region

open_editor zem-editor-default
close_editor
open_editor zem-editor-press --control press=100
moved=$(e2e_region_change zem-editor-default zem-editor-press "${knob[@]}")
[ "$moved" -gt 100 ] || fail "the host's press control does not move the knob ($moved pixels changed)"
echo "jalv.gtk3 shows the editor; its press control at 100 moves the knob ($moved pixels)"
e2e_play_tone zem-editor-press editor-press --set press=100

# Press from 100 down to the bottom of its travel with the mouse.
e2e_drag 175 229 0 400
e2e_editor_shot zem-editor-dragged
sleep 3 # the optical cell's release from full press
e2e_play_tone zem-editor-press editor-dragged --set press=0

# The header's next-preset button: from "Default" to "Smooth Pop Vocal", heard.
e2e_click 949 45
e2e_editor_shot zem-editor-next-preset
sleep 3
e2e_play_tone zem-editor-press editor-next-preset --program 1
echo "LV2 editor: opens in jalv.gtk3, follows the host's control, a drag on the press knob and the next-preset button reach the sound"

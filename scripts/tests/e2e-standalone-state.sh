#!/usr/bin/env bash
# The stand-alone app keeps what a user set in its window between runs. Run 1
# steps to the next factory preset, drags the press knob, picks the PUNCH
# character and switches the high-pass off with the mouse, then quits through
# the window's close button. Run 2 plays with exactly those settings (checked
# against the processor run offline on the saved state) and writes them back
# unchanged.
source "$(dirname "$0")/e2e-common.sh"
e2e_need_file "$standalone" "$probe" "$reference"

e2e_start_jack 256
e2e_start_display
e2e_write_settings
settings=$HOME/.config/ZEM-SORN.settings

# Run 1: a user at the editor (editor coordinates).
e2e_start_app
e2e_editor_settled run-1-before
e2e_click 949 45          # next preset
e2e_drag 175 229 0 -60    # press knob, upwards
e2e_click 194 557         # PUNCH
e2e_click 60 609          # high-pass switch
e2e_editor_shot run-1-after
e2e_quit_app

"$reference" --settings "$settings" --print-state >"$out/state-after-run-1.txt" \
    || fail "no processor state in the settings file after run 1"
cat "$out/state-after-run-1.txt"
state() { sed -n "s/^$1=//p" "$out/state-after-run-1.txt"; }
[ "$(state preset)" = "Smooth Pop Vocal" ] || fail "the preset stepped to is not kept (got '$(state preset)')"
e2e_close_to "$(state character)" 1 0 || fail "the PUNCH character is not kept"
e2e_close_to "$(state hpf)" 0 0 || fail "the high-pass switch is not kept"
awk -v p="$(state press)" 'BEGIN { exit !(p > 60) }' || fail "the press knob drag is not kept (press $(state press))"

# Run 2: the app plays with the saved settings and keeps them.
e2e_start_app
e2e_play_tone ZEM-SORN run-2 --settings "$settings"
e2e_quit_app
"$reference" --settings "$settings" --print-state >"$out/state-after-run-2.txt" \
    || fail "no processor state in the settings file after run 2"
diff -u "$out/state-after-run-1.txt" "$out/state-after-run-2.txt" || fail "the state changed across run 2"
grep -q 'name="audioSetup"' "$settings" || fail "the audio setup was not kept"
grep -q 'name="shouldMuteInput" val="0"' "$settings" || fail "the input mute setting was not kept"

echo "standalone state: what was set in the window comes back from the settings file in the next run"

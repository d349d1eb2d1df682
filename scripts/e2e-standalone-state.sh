#!/usr/bin/env bash
# The stand-alone app keeps the processor state in its settings file between
# runs: a state with changed parameters and a factory preset's name is loaded,
# heard, and written back unchanged when the app quits through its close
# button; a second run reads what the first one wrote.
source "$(dirname "$0")/e2e-common.sh"
e2e_need_file "$standalone" "$probe" "$reference"

"$reference" --program 3 --set output=4.5 --set view=2 --set hpf=0 \
    --write-state "$work/state.b64" --print-state >"$out/expected-state.txt"
grep -q '^preset=' "$out/expected-state.txt" && ! grep -qx 'preset=Default' "$out/expected-state.txt" \
    || fail "the reference state carries no factory preset name"
cat "$out/expected-state.txt"

e2e_start_jack 256
e2e_start_display
e2e_write_settings "$(cat "$work/state.b64")"
settings=$HOME/.config/ZEM-SORN.settings

for run in 1 2; do
    e2e_start_app

    # The restored parameters are the ones the app plays with.
    e2e_play_tone ZEM-SORN "run-$run" --settings "$settings"

    e2e_screenshot "run-$run"
    e2e_quit_app

    "$reference" --settings "$settings" --print-state >"$out/state-after-run-$run.txt" \
        || fail "no processor state in the settings file after run $run"
    diff -u "$out/expected-state.txt" "$out/state-after-run-$run.txt" || fail "the state changed across run $run"
    grep -q 'name="audioSetup"' "$settings" || fail "the audio setup was not kept"
    grep -q 'name="shouldMuteInput" val="0"' "$settings" || fail "the input mute setting was not kept"
done

echo "standalone state: parameters and preset name come back from the settings file across two runs"

#!/usr/bin/env bash
# The LV2 plug-in in Ardour 7, headless through ardour7-lua on its dummy
# backend (scripts/tests/ardour/round-trip.sh): the generic controls list the
# nine settings with their values; a factory preset chosen through Ardour's
# preset API and an edit are saved, and the session opens again with the
# values, the preset's name and the same export; an automation lane on press
# plays as the control at the lane's value does; a session saved with the
# JUCE-built LV2 of earlier releases (tests/lv2/fixtures/ardour-juce-lv2:
# Brick Limit through Ardour's preset API) opens with the preset's values, its
# name and the sound a new session with Brick Limit has.
source "$(dirname "$0")/e2e-common.sh"
source "$root/scripts/tests/ardour/round-trip.sh"
e2e_need_file "$artefacts/LV2/ZEM-SORN.lv2"
ardour_setup

# LV2 control ports: Ardour shows and sets the settings' own values.
ardour_round_trip lv2 LV2 "$lv2uri" "Brick Limit" "Press=70" "Press=80"
c=lv2
for entry in Press=45 Makeup=6 Character=0 Warmth=30 Tone=0 Mix=100 Output=0 Vocal_HPF_80_Hz=1 Meter_View=1; do
    check "the generic controls show ${entry%%=*} at its default ${entry#*=}" near "$(ardour_value $c new "${entry%%=*}")" "${entry#*=}"
done
check "Brick Limit through Ardour's preset API sets press 55 and LIMIT" \
    bash -c '[ "$1" = 55.000000 ] && [ "$2" = 2.000000 ]' _ "$(ardour_value $c preset Press)" "$(ardour_value $c preset Character)"
check "press set to 70" near "$(ardour_value $c edited Press)" 70
check "the export holds the edit" ardour_differ $c edited preset
check "the reopened session shows press 70" near "$(ardour_value $c reopened Press)" 70
for label in Makeup Character Warmth Tone Mix Output Vocal_HPF_80_Hz Meter_View; do
    check "the reopened session shows $label as saved" near "$(ardour_value $c reopened $label)" "$(ardour_value $c edited $label)"
done
check "Ardour still names \"Brick Limit\" after reopening" test "$(ardour_last_preset $c reopened)" = "Brick Limit"
check "the export after reopening equals the one before" ardour_same $c reopened edited
check "Brick Limit chosen again after an edit loads it again (press 55)" near "$(ardour_value $c chosen-again Press)" 55

# An automation lane holding press at 95 in the saved session plays as the
# control set to 95 does, and not as the session's press 70.
run_lua() { # CASE SCRIPT: up to three times when Ardour crashes in its export code
    local attempt status
    for attempt in 1 2 3; do
        status=0
        ZEM_ARDOUR_REPORT=$out/$1/report.txt timeout 300 ardour7-lua "$2" >"$out/$1/$(basename "$2" .lua).log" 2>&1 </dev/null || status=$?
        [ $status -eq 134 ] || [ $status -eq 139 ] || break
    done
    grep -q '^error ' "$out/$1/report.txt" && fail "Ardour: $(sed -n 's/^error //p' "$out/$1/report.txt" | head -n1)"
    [ $status -eq 0 ] || fail "ardour7-lua stopped with status $status"
}
ZEM_ARDOUR_LABEL=Press ZEM_ARDOUR_VALUE=95 run_lua lv2 "$root/scripts/tests/ardour/lv2-automation.lua"
check "the automation lane changes the export" ardour_differ lv2 automated edited
check "the lane plays as the control at the lane's value" ardour_same lv2 automated controlled

# The session saved with the JUCE-built LV2, opened with this one.
c=juce-lv2
mkdir -p "$out/$c" "$work/sessions"
rm -rf "$work/sessions/$c"
cp -a "$root/tests/lv2/fixtures/ardour-juce-lv2" "$work/sessions/$c"
export ZEM_ARDOUR_DIR=$work/sessions/$c ZEM_ARDOUR_NAME=$c ZEM_ARDOUR_SET=";" ZEM_ARDOUR_SET_AGAIN="Press=80" \
       ZEM_ARDOUR_EXPORTS=$out/$c
: >"$out/$c/report.txt"
ardour_run_step "$out/$c" reopen
check "the JUCE-era session still names \"Brick Limit\"" test "$(ardour_last_preset $c reopened)" = "Brick Limit"
cp "$out/lv2/preset.wav" "$out/$c/brick-limit-today.wav"
check "the JUCE-era session plays as Brick Limit does today" ardour_same $c reopened brick-limit-today
# The state the plug-in gave Ardour when the reopened session was saved.
resaved=$(ls -t "$ZEM_ARDOUR_DIR"/plugins/*/state*/state.ttl | head -n1)
state=$(python3 "$root/scripts/tests/juce-state.py" "$resaved")
echo "saved again: $state"
for entry in press=55 makeup=10.5 character=2 warmth=10 tone=0 mix=100 output=0 hpf=1 view=1; do
    check "the JUCE-era session keeps ${entry%%=*} ${entry#*=}" \
        grep -Eq "<PARAM id=\"${entry%%=*}\" value=\"${entry#*=}(\.0*)?\"/>" <<<"$state"
done
check "the JUCE-era session keeps the preset name" grep -q 'preset="Brick Limit"' <<<"$state"

[ ${#failures[@]} -eq 0 ] || fail "${#failures[@]} Ardour checks failed: ${failures[*]}"
echo "Ardour shows the LV2's settings, keeps a session's edits and preset, and reloads a preset chosen again"

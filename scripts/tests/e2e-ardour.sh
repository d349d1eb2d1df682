#!/usr/bin/env bash
# The plug-ins in Ardour 7 (Debian's ardour package), headless through
# ardour7-lua on its dummy backend: a session with a factory preset loaded
# through Ardour's preset API and a parameter edited is saved, exported,
# closed and opened again; the reopened session must show and play the edit,
# and choosing the preset again must load it again. The round trip itself is
# scripts/tests/ardour/round-trip.sh, for any plug-in, format and values.
source "$(dirname "$0")/e2e-common.sh"
source "$root/scripts/tests/ardour/round-trip.sh"
e2e_need_file "$artefacts/VST3/ZEM-SORN.vst3" "$artefacts/LV2/ZEM-SORN.lv2"
ardour_setup

failures=()
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAILED: $what"
        failures+=("$what")
    fi
}

# |value - want| <= 0.0005, for read-backs.
near() {
    [ -n "$1" ] && e2e_close_to "$1" "$2" 0.0005
}

# The processor state inside a saved VST3 chunk: JUCE's XML block, base64 in
# the session file.
vst3_chunk_state() {
    grep -o '<chunk>[^<]*</chunk>' "$1" | head -n1 | sed 's/<\/\?chunk>//g' | tr -d ' \n' | base64 -d 2>/dev/null \
        | tr -c '[:print:]' '\n' | grep -o '<ZEMSORN .*</ZEMSORN>' | head -n1 || true
}

# A VST3 host sees each parameter normalised: Press 70 of 0..100 is 0.7.
ardour_round_trip vst3 VST3 "$artefacts/VST3/ZEM-SORN.vst3" "Brick Limit" "Press=0.7" "Press=0.8"
c=vst3
echo "press: new $(ardour_value $c new Press), preset $(ardour_value $c preset Press), edited $(ardour_value $c edited Press)," \
     "reopened $(ardour_value $c reopened Press), chosen again $(ardour_value $c chosen-again Press)"
check "Brick Limit through Ardour's preset API sets press 55" near "$(ardour_value $c preset Press)" 0.55
check "press set to 70" near "$(ardour_value $c edited Press)" 0.7
saved=$(vst3_chunk_state "$out/$c/saved.ardour")
check "the saved chunk holds press 70 and \"Brick Limit\"" \
    grep -q 'preset="Brick Limit".*<PARAM id="press" value="70.0*"/>' <<<"$saved"
check "the export holds the edit" ardour_differ $c edited preset
check "the reopened session shows press 70" near "$(ardour_value $c reopened Press)" 0.7
for label in Makeup Character Warmth Tone Mix Output Vocal_HPF_80_Hz Meter_View; do
    check "the reopened session shows $label as saved" near "$(ardour_value $c reopened $label)" "$(ardour_value $c edited $label)"
done
check "Ardour still names \"Brick Limit\" after reopening" test "$(ardour_last_preset $c reopened)" = "Brick Limit"
check "the export after reopening equals the one before" ardour_same $c reopened edited
resaved=$(vst3_chunk_state "$out/$c/resaved.ardour")
check "saved again after reopening: press 70 and \"Brick Limit\"" \
    grep -q 'preset="Brick Limit".*<PARAM id="press" value="70.0*"/>' <<<"$resaved"
check "press set to 80 after reopening" near "$(ardour_value $c edited-again Press)" 0.8
check "Brick Limit chosen again after that edit loads it again (press 55)" near "$(ardour_value $c chosen-again Press)" 0.55
check "and plays it as at first" ardour_same $c chosen-again preset

[ ${#failures[@]} -eq 0 ] || fail "${#failures[@]} Ardour checks failed: ${failures[*]}"
echo "Ardour keeps the sessions' edits and reloads a preset chosen again"

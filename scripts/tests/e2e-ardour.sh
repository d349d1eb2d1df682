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

# The processor state inside a saved VST3 chunk: JUCE's XML block, base64 in
# the session file.
vst3_chunk_state() {
    grep -o '<chunk>[^<]*</chunk>' "$1" | head -n1 | sed 's/<\/\?chunk>//g' | tr -d ' \n' | base64 -d 2>/dev/null \
        | tr -c '[:print:]' '\n' | grep -o '<ZEMSORN .*</ZEMSORN>' | head -n1 || true
}

# The round trip's verdicts for a plug-in whose "Press" Ardour shows in the
# unit UNIT of 0..100 (0.01 for a VST3, which shows values normalised).
# Usage: keeps_the_edit CASE UNIT CHUNK_STATE_FUNCTION
keeps_the_edit() {
    local c=$1 unit=$2 state_of=$3 label
    local p55 p70 p80
    p55=$(awk -v u="$unit" 'BEGIN { print 55 * u }')
    p70=$(awk -v u="$unit" 'BEGIN { print 70 * u }')
    p80=$(awk -v u="$unit" 'BEGIN { print 80 * u }')
    echo "$c press: new $(ardour_value $c new Press), preset $(ardour_value $c preset Press), edited $(ardour_value $c edited Press)," \
         "reopened $(ardour_value $c reopened Press), edited again $(ardour_value $c edited-again Press), chosen again $(ardour_value $c chosen-again Press)"
    check "$c: Brick Limit through Ardour's preset API sets press 55" near "$(ardour_value $c preset Press)" "$p55"
    check "$c: press set to 70" near "$(ardour_value $c edited Press)" "$p70"
    if [ -n "$state_of" ]; then
        check "$c: the saved session holds press 70 and \"Brick Limit\"" \
            grep -q 'preset="Brick Limit".*<PARAM id="press" value="70.0*"/>' <<<"$($state_of "$out/$c/saved.ardour")"
    fi
    check "$c: the export holds the edit" ardour_differ $c edited preset
    check "$c: the reopened session shows press 70" near "$(ardour_value $c reopened Press)" "$p70"
    for label in Makeup Character Warmth Tone Mix Output Vocal_HPF_80_Hz Meter_View; do
        check "$c: the reopened session shows $label as saved" near "$(ardour_value $c reopened $label)" "$(ardour_value $c edited $label)"
    done
    check "$c: Ardour still names \"Brick Limit\" after reopening" test "$(ardour_last_preset $c reopened)" = "Brick Limit"
    check "$c: the export after reopening equals the one before" ardour_same $c reopened edited
    if [ -n "$state_of" ]; then
        check "$c: saved again after reopening: press 70 and \"Brick Limit\"" \
            grep -q 'preset="Brick Limit".*<PARAM id="press" value="70.0*"/>' <<<"$($state_of "$out/$c/resaved.ardour")"
    fi
    check "$c: press set to 80 after reopening" near "$(ardour_value $c edited-again Press)" "$p80"
    check "$c: Brick Limit chosen again after that edit loads it again (press 55)" near "$(ardour_value $c chosen-again Press)" "$p55"
    check "$c: and plays it as at first" ardour_same $c chosen-again preset
}

ardour_round_trip vst3 VST3 "$artefacts/VST3/ZEM-SORN.vst3" "Brick Limit" "Press=0.7" "Press=0.8"
keeps_the_edit vst3 0.01 vst3_chunk_state

# An LV2 whose parameters are control ports gets the same round trip, in its
# own units. JUCE's LV2 wrapper makes them LV2 properties instead, of which
# Ardour 7 shows none: then only the preset travels, and must come back.
if grep -qs 'lv2:symbol "press"' "$artefacts/LV2/ZEM-SORN.lv2/"*.ttl; then
    ardour_round_trip lv2 LV2 "$lv2uri" "Brick Limit" "Press=70" "Press=80"
    keeps_the_edit lv2 1 ""
else
    ardour_round_trip lv2 LV2 "$lv2uri" "Brick Limit" "" ""
    c=lv2
    echo "lv2: Ardour shows no parameter controls for this LV2 (JUCE's parameters are LV2 properties); the preset alone travels"
    check "lv2: Ardour names \"Brick Limit\" after loading it" test "$(ardour_last_preset $c preset)" = "Brick Limit"
    check "lv2: Ardour still names \"Brick Limit\" after reopening" test "$(ardour_last_preset $c reopened)" = "Brick Limit"
    check "lv2: the export after reopening equals the preset's" ardour_same $c reopened preset
    check "lv2: Brick Limit chosen again plays as at first" ardour_same $c chosen-again preset
fi

[ ${#failures[@]} -eq 0 ] || fail "${#failures[@]} Ardour checks failed: ${failures[*]}"
echo "Ardour keeps the sessions' edits and reloads a preset chosen again"

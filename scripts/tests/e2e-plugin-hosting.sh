#!/usr/bin/env bash
# The built VST3 and LV2 bundles loaded through JUCE's own hosting code: name,
# parameters and their texts, programs, latency, a state round trip, and audio
# equal to the processor run directly, sample for sample.
source "$(dirname "$0")/e2e-common.sh"
e2e_need_file "$reference" "$hostcheck" "$artefacts/VST3/ZEM-SORN.vst3" "$artefacts/LV2/ZEM-SORN.lv2"

block=512
"$reference" --describe "$out/reference.tsv" --signal "$work/signal.wav" --out "$work/reference.wav" --block $block

status=0
"$hostcheck" --format VST3 --plugin "$artefacts/VST3/ZEM-SORN.vst3" \
    --signal "$work/signal.wav" --reference "$work/reference.wav" --describe "$out/reference.tsv" --block $block \
    | tee "$out/vst3.txt" || status=1
"$hostcheck" --format LV2 --plugin "$artefacts/LV2/ZEM-SORN.lv2" --uri "$lv2uri" \
    --signal "$work/signal.wav" --reference "$work/reference.wav" --describe "$out/reference.tsv" --block $block \
    | tee "$out/lv2.txt" || status=1

[ $status -eq 0 ] || fail "a plug-in format does not behave like the processor"
echo "VST3 and LV2 through JUCE's hosting: as the processor run directly"

#!/usr/bin/env bash
# The LV2 bundle in LV2's own tools: lv2info reads a valid description (a
# compressor with its version, two audio inputs and outputs, a latency port),
# and jalv's generic UI on a JACK server sets the controls by symbol, as
# PipeWire's filter-chain does: character 1 at full press renders PUNCH.
source "$(dirname "$0")/e2e-common.sh"
e2e_need lilv-utils jalv serdi lv2-dev
lilvprobe=${ZEM_LILV_PROBE:-$build/tests/programs/lilv-probe/lilv-probe}
bundle=$artefacts/LV2/ZEM-SORN.lv2
e2e_need_file "$bundle" "$probe" "$reference" "$lilvprobe"
# Beside the bundle, the LV2 core bundle alone: lilv learns the plug-in
# classes from it, as hosts do from the system's LV2 folder.
lv2core=/usr/lib/lv2/core.lv2
[ -f "$lv2core/lv2core.ttl" ] || fail "no LV2 core bundle in $lv2core"
mkdir -p "$work/lv2-spec"
ln -s "$lv2core" "$work/lv2-spec/"
export LV2_PATH=$artefacts/LV2:$work/lv2-spec

for ttl in "$bundle"/*.ttl; do
    serdi -i turtle -o ntriples "$ttl" >/dev/null || fail "$(basename "$ttl") is not valid Turtle"
done
for uri in "$lv2uri" "$lv2uri-mono"; do
    lv2info "$uri" >"$out/lv2info-${uri##*:}.txt" 2>&1 || { cat "$out/lv2info-${uri##*:}.txt" >&2; fail "lv2info cannot read $uri"; }
done
info=$out/lv2info-zem-sorn.txt
grep -q "^$lv2uri\$" "$info" || fail "lv2info does not show the URI"
audio_in=$(awk 'BEGIN { RS = "" } /#AudioPort/ && /#InputPort/ { n++ } END { print n + 0 }' "$info")
audio_out=$(awk 'BEGIN { RS = "" } /#AudioPort/ && /#OutputPort/ { n++ } END { print n + 0 }' "$info")
[ "$audio_in" = 2 ] || fail "$audio_in audio inputs, expected 2"
[ "$audio_out" = 2 ] || fail "$audio_out audio outputs, expected 2"
grep -q 'Has latency: *yes' "$info" && grep -q '#reportsLatency' "$info" || fail "no latency port"
grep -qE '^\s+Class: +Compressor Plugin$' "$info" || fail "lv2info does not file the plug-in as a compressor"
grep -q 'Required Features:' "$info" && fail "the plug-in requires host features; simple hosts give none"
version=$(sed -n 's/^project(ZemSorn VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
IFS=. read -r _ minor micro <<<"$version"
got=$("$lilvprobe" "$lv2uri" | awk -F'\t' '$1 == "version" { print $2 "." $3 }')
[ "$got" = "$minor.$micro" ] || fail "version $got, expected $minor.$micro"
echo "lv2info: $lv2uri and its mono sibling, compressors of version $version with two audio inputs and outputs and a latency port"

# jalv's generic UI sets controls by their symbols.
e2e_start_jack 256
level() { e2e_field out_rms_db_1 "$("$reference" --tone 1000 --level -12 --seconds 3 --block 256 --set press=100 --set character="$1" | tr '\n' ' ')"; }
smooth=$(level 0) punch=$(level 1) limit=$(level 2)
e2e_close_to "$punch" "$smooth" 1.0 || e2e_close_to "$punch" "$limit" 1.0 \
    && fail "PUNCH ($punch dB) cannot be told from SMOOTH ($smooth dB) or LIMIT ($limit dB) by its level"
e2e_start_display
jalv.gtk3 --generic-ui --jack-name zem-jalv-punch --exact-jack-name \
    --control press=100 --control character=1 "$lv2uri" </dev/null >"$out/jalv-punch.log" 2>&1 &
started_pids+=($!)
e2e_wait_for 30 jack_lsp zem-jalv-punch: || { cat "$out/jalv-punch.log" >&2; fail "jalv did not start the plug-in with character 1"; }
grep -q "unknown control" "$out/jalv-punch.log" && { cat "$out/jalv-punch.log" >&2; fail "jalv does not know the controls"; }
e2e_play_tone zem-jalv-punch jalv-punch --set press=100 --set character=1
e2e_screenshot jalv-generic-ui
echo "jalv with character 1 renders PUNCH (offline at full press: SMOOTH $smooth dB, PUNCH $punch dB, LIMIT $limit dB)"

#!/usr/bin/env bash
# The LV2 bundle in LV2's own tools: lv2info and lilv read a valid description
# (a compressor, its version, the choices' scale points), jalv runs it on a
# JACK server (dummy backend) with audio through it, also with character 1 set
# as a host sets PUNCH.
source "$(dirname "$0")/e2e-common.sh"
e2e_need lilv-utils jalv serdi lv2-dev
lilvprobe=${ZEM_LILV_PROBE:-$build/tools/lilv-probe/lilv-probe}
e2e_need_file "$artefacts/LV2/ZEM-SORN.lv2" "$probe" "$reference" "$lilvprobe"
# Beside the bundle, the LV2 core bundle alone: lilv learns the plug-in
# classes from it, as hosts do from the system's LV2 folder.
lv2core=/usr/lib/lv2/core.lv2
[ -f "$lv2core/lv2core.ttl" ] || fail "no LV2 core bundle in $lv2core"
mkdir -p "$work/lv2-spec"
ln -s "$lv2core" "$work/lv2-spec/"
export LV2_PATH=$artefacts/LV2:$work/lv2-spec

# The description, as any LV2 host reads it.
lv2info "$lv2uri" >"$out/lv2info.txt" 2>&1 || { cat "$out/lv2info.txt" >&2; fail "lv2info cannot read $lv2uri"; }
grep -q "^$lv2uri\$" "$out/lv2info.txt" || fail "lv2info does not show the URI"
audio_in=$(awk 'BEGIN { RS = "" } /#AudioPort/ && /#InputPort/ { n++ } END { print n + 0 }' "$out/lv2info.txt")
audio_out=$(awk 'BEGIN { RS = "" } /#AudioPort/ && /#OutputPort/ { n++ } END { print n + 0 }' "$out/lv2info.txt")
[ "$audio_in" = 2 ] || fail "$audio_in audio inputs, expected 2"
[ "$audio_out" = 2 ] || fail "$audio_out audio outputs, expected 2"
grep -q 'Has latency: *yes' "$out/lv2info.txt" && grep -q '#reportsLatency' "$out/lv2info.txt" || fail "no latency port"

# The parameters are LV2 patch parameters: writable by hosts, each with its label.
serdi -i turtle -o ntriples "$artefacts/LV2/ZEM-SORN.lv2/dsp.ttl" >"$out/dsp.nt" || fail "dsp.ttl is not valid Turtle"
rdfs='http://www.w3.org/2000/01/rdf-schema#'
for entry in press=Press makeup=Makeup character=Character warmth=Warmth tone=Tone mix=Mix output=Output \
             'hpf=Vocal HPF 80 Hz' 'view=Meter View'; do
    id=${entry%%=*}
    label=${entry#*=}
    grep -qF "<$lv2uri:$id> <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> <http://lv2plug.in/ns/lv2core#Parameter> ." "$out/dsp.nt" \
        && grep -qF "<$lv2uri:$id> <${rdfs}label> \"$label\" ." "$out/dsp.nt" \
        && grep -qF "<$lv2uri> <http://lv2plug.in/ns/ext/patch#writable> <$lv2uri:$id> ." "$out/dsp.nt" \
        || fail "the description does not declare the parameter $id (\"$label\")"
done
[ "$(grep -c 'lv2core#Parameter> \.$' "$out/dsp.nt")" = 9 ] || fail "the description declares other than nine parameters"
echo "lv2info: $lv2uri with 2 audio inputs, 2 audio outputs, a latency port and the nine parameters"

# Filed as a compressor, with its version and the choices' scale points at the
# plain values hosts send (JUCE 7.0.5 writes them normalised; the build mends it).
grep -qE '^\s+Class: +Compressor Plugin$' "$out/lv2info.txt" || fail "lv2info does not file the plug-in as a compressor"
revision=$(sed -n 's|.*<http://usefulinc.com/ns/doap#revision> "\([^"]*\)" \.$|\1|p' "$out/dsp.nt")
"$root/scripts/tests/lv2-description-check.sh" "$lilvprobe" "$lv2uri" "$revision" | tee "$out/lilv.txt" \
    || fail "lilv does not list the description hosts need"

# jalv on a private JACK server.
e2e_start_jack 256
mkfifo "$work/jalv-input"
exec 4<>"$work/jalv-input" # keeps jalv's console input open and silent
jalv -n zem-jalv -x "$lv2uri" <&4 >"$out/jalv.log" 2>&1 &
started_pids+=($!)
e2e_wait_for 30 jack_lsp zem-jalv: || { cat "$out/jalv.log" >&2; fail "jalv did not start the plug-in"; }

e2e_play_tone zem-jalv jalv

# Character 1 set in jalv as a host that reads the scale points sets PUNCH, at
# full press where the three characters lie dBs apart. jalv hands a plug-in's
# parameters (LV2 properties) over only with a UI running: its generic one, on
# a virtual display. It names a parameter after its URI:
# urn:karnworks:zem-sorn:character is karnworks_zem_sorn_character.
level() { e2e_field out_rms_db_1 "$("$reference" --tone 1000 --level -12 --seconds 3 --block 256 --set press=100 --set character="$1" | tr '\n' ' ')"; }
smooth=$(level 0) punch=$(level 1) limit=$(level 2)
e2e_close_to "$punch" "$smooth" 1.0 || e2e_close_to "$punch" "$limit" 1.0 \
    && fail "PUNCH ($punch dB) cannot be told from SMOOTH ($smooth dB) or LIMIT ($limit dB) by its level"
e2e_start_display
jalv.gtk3 --generic-ui --jack-name zem-jalv-punch --exact-jack-name \
    --control karnworks_zem_sorn_press=100 --control karnworks_zem_sorn_character=1 "$lv2uri" </dev/null >"$out/jalv-punch.log" 2>&1 &
started_pids+=($!)
e2e_wait_for 30 jack_lsp zem-jalv-punch: || { cat "$out/jalv-punch.log" >&2; fail "jalv did not start the plug-in with character 1"; }
grep -q "unknown control" "$out/jalv-punch.log" && { cat "$out/jalv-punch.log" >&2; fail "jalv does not know the parameters"; }
e2e_play_tone zem-jalv-punch jalv-punch --set press=100 --set character=1
e2e_screenshot jalv-generic-ui
echo "jalv with character 1 renders PUNCH (offline at full press: SMOOTH $smooth dB, PUNCH $punch dB, LIMIT $limit dB)"

echo "LV2: lv2info and jalv on JACK run it"

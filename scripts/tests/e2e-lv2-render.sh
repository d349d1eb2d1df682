#!/usr/bin/env bash
# The LV2 plug-ins in the simple hosts Debian ships, each driving them by port
# symbol: ffmpeg's lv2 filter, lilv's lv2apply and lv2file render a file with
# press, character and warmth set, stereo and mono, and each output equals
# zem-sorn-render's (without latency compensation) to float rounding; every
# factory preset loaded by lv2file gives the renderer's render of it; lilv
# lists the ports, their ranges, units and scale points, and the presets; jalv's
# console sets controls on a JACK server and the level follows the renderer.
source "$(dirname "$0")/e2e-common.sh"
e2e_need ffmpeg lilv-utils lv2file jalv python3
render=${ZEM_RENDER:-$build/tools/zem-sorn-render}
bundle=${ZEM_LV2_BUNDLE:-$artefacts/LV2/ZEM-SORN.lv2}
lilvprobe=${ZEM_LILV_PROBE:-$build/tests/programs/lilv-probe/lilv-probe}
wavtool="python3 $root/scripts/tests/wav-tool.py"
e2e_need_file "$bundle" "$render" "$lilvprobe" "$probe" "$reference"
mono_uri=$lv2uri-mono
tolerance=1e-5

# The bundle alone, with the LV2 core bundle that names the plug-in classes.
mkdir -p "$work/lv2"
ln -s "$bundle" "$work/lv2/"
ln -s /usr/lib/lv2/core.lv2 "$work/lv2/"
export LV2_PATH=$work/lv2

# --- what lilv hands every host ---------------------------------------------
"$lilvprobe" "$lv2uri" >"$out/lilv.txt" || fail "lilv cannot read $lv2uri"
field() { awk -F'\t' -v k="$1" '$1 == k' "$out/lilv.txt"; }
controls=$(field port | awk -F'\t' '$3 == "in" && $4 == "control" && $11 !~ /lv2core#enabled/ { printf "%s ", $5 }')
[ "$controls" = "press makeup character warmth tone mix output hpf view " ] || fail "control inputs: $controls"
expect_port() {
    local line
    line=$(field port | awk -F'\t' -v s="$1" '$5 == s { print $7 " " $8 " " $9 " " $10 }')
    [ "$line" = "$2" ] || fail "port $1: $line, expected $2"
}
pc=http://lv2plug.in/ns/extensions/units#pc db=http://lv2plug.in/ns/extensions/units#db
expect_port press "0 100 45 $pc"
expect_port makeup "0 24 6 $db"
expect_port character "0 2 0 -"
expect_port warmth "0 100 30 $pc"
expect_port tone "-5 5 0 -"
expect_port mix "0 100 100 $pc"
expect_port output "-12 12 0 $db"
expect_port hpf "0 1 1 -"
expect_port view "0 2 1 -"
points() { awk -F'\t' -v s="$1" '$1 == "portpoint" && $2 == s { print $3 " " $4 }' "$out/lilv.txt" | sort -n | paste -sd, | sed 's/,/, /g'; }
[ "$(points character)" = "0 SMOOTH, 1 PUNCH, 2 LIMIT" ] || fail "character's scale points: $(points character)"
[ "$(points view)" = "0 IN, 1 GR, 2 OUT" ] || fail "view's scale points: $(points view)"
[ "$(points tone)" = "-5 DARK −5, -4 DARK −4, -3 DARK −3, -2 DARK −2, -1 DARK −1, 0 FLAT, 1 BRIGHT +1, 2 BRIGHT +2, 3 BRIGHT +3, 4 BRIGHT +4, 5 BRIGHT +5" ] \
    || fail "tone's scale points: $(points tone)"
props() { field port | awk -F'\t' -v s="$1" '$5 == s { print $11 }'; }
[[ "$(props character)" == *enumeration* && "$(props character)" == *integer* ]] || fail "character is no integer enumeration"
[[ "$(props tone)" == *integer* ]] || fail "tone is no integer"
[[ "$(props hpf)" == *toggled* ]] || fail "hpf is not toggled"
[[ "$(props latency)" == *reportsLatency* ]] || fail "no latency port"
outputs=$(field port | awk -F'\t' '$3 == "out" && $4 == "control" { printf "%s ", $5 }')
[ "$outputs" = "latency input_peak output_peak gain_reduction " ] || fail "control outputs: $outputs"
[[ "$(props enabled)" == *lv2core#enabled* ]] || fail "no bypass port designated lv2:enabled"
[ "$(field preset | wc -l)" = 10 ] || fail "lilv lists $(field preset | wc -l) presets, expected 10"
[ "$(field class | cut -f2)" = "Compressor Plugin" ] || fail "not filed as a compressor"
"$lilvprobe" "$mono_uri" >"$out/lilv-mono.txt" || fail "lilv cannot read $mono_uri"
[ "$(grep -c '^preset' "$out/lilv-mono.txt")" = 10 ] || fail "the mono plug-in lists no ten presets"
lv2info "$lv2uri" >"$out/lv2info.txt" 2>&1 || fail "lv2info cannot read $lv2uri"
echo "lilv: nine controls with ranges, units and scale points, four outputs, ten presets; mono too"

# --- files rendered by the simple hosts --------------------------------------
settings=(press=70 character=1 warmth=60)
renderer() { # OUT IN [renderer options]
    local target=$1 input=$2
    shift 2
    mkdir -p "$work/r"
    rm -f "$work/r/"*
    "$render" -q --no-latency-comp --bits 32f -o "$work/r" "$@" "$input" || fail "zem-sorn-render failed"
    mv "$work/r/"*.wav "$target"
}
host_renders() { # URI TAG INPUT
    local uri=$1 tag=$2 input=$3 s args=() c_args=() p_args=() escaped
    for s in "${settings[@]}"; do
        args+=(--set "$s")
        c_args+=(-c "${s%%=*}" "${s#*=}")
        p_args+=(-p "${s%%=*}:${s#*=}")
    done
    renderer "$work/$tag-reference.wav" "$input" "${args[@]}"
    renderer "$work/$tag-defaults.wav" "$input"
    $wavtool differ "$work/$tag-reference.wav" "$work/$tag-defaults.wav" 1e-3 >/dev/null \
        || fail "the settings do not change the renderer's output"

    escaped=${uri//:/\\\\:}
    ffmpeg -nostdin -loglevel error -y -i "$input" -af "lv2=p=$escaped:c=$(IFS='|'; echo "${settings[*]}")" \
        -c:a pcm_f32le "$work/$tag-ffmpeg.wav" 2>"$out/$tag-ffmpeg.log" || { cat "$out/$tag-ffmpeg.log" >&2; fail "ffmpeg cannot run $uri"; }
    lv2apply -i "$input" -o "$work/$tag-lv2apply.wav" "${c_args[@]}" "$uri" >"$out/$tag-lv2apply.log" 2>&1 \
        || { cat "$out/$tag-lv2apply.log" >&2; fail "lv2apply cannot run $uri"; }
    lv2file --ignore-clipping -i "$input" -o "$work/$tag-lv2file.wav" "${p_args[@]}" "$uri" >"$out/$tag-lv2file.log" 2>&1 \
        || { cat "$out/$tag-lv2file.log" >&2; fail "lv2file cannot run $uri"; }
    for host in ffmpeg lv2apply lv2file; do
        echo -n "$tag, $host against the renderer: "
        $wavtool compare "$work/$tag-$host.wav" "$work/$tag-reference.wav" $tolerance || fail "$host's $tag render differs"
    done
}
$wavtool signal "$work/stereo.wav" 2 2
$wavtool signal "$work/mono.wav" 1 2
host_renders "$lv2uri" stereo "$work/stereo.wav"
host_renders "$mono_uri" mono "$work/mono.wav"

# Each factory preset as lilv loads it (its port values and its program).
while IFS=$'\t' read -r _ _ name; do
    tag="preset-$(tr -c 'A-Za-z0-9\n' '-' <<<"$name")"
    renderer "$work/$tag-reference.wav" "$work/stereo.wav" -p "$name"
    lv2file --ignore-clipping -i "$work/stereo.wav" -o "$work/$tag.wav" -P "$name" "$lv2uri" >"$out/$tag.log" 2>&1 \
        || { cat "$out/$tag.log" >&2; fail "lv2file cannot load the preset $name"; }
    echo -n "preset $name through lv2file: "
    $wavtool compare "$work/$tag.wav" "$work/$tag-reference.wav" $tolerance || fail "the preset $name renders otherwise"
done < <(field preset)

# --- jalv's console on JACK ----------------------------------------------------
e2e_need jackd2
e2e_start_jack 256
mkfifo "$work/jalv-input"
exec 4<>"$work/jalv-input"
jalv -n zem-jalv -x "$lv2uri" <&4 >"$out/jalv.log" 2>&1 &
started_pids+=($!)
e2e_wait_for 30 jack_lsp zem-jalv: || { cat "$out/jalv.log" >&2; fail "jalv did not start the plug-in"; }
e2e_play_tone zem-jalv jalv-defaults
echo "press = 100" >&4
echo "character = 2" >&4
echo "makeup = 0" >&4
sleep 1
e2e_play_tone zem-jalv jalv-set --set press=100 --set character=2 --set makeup=0
echo "LV2: ffmpeg, lv2apply, lv2file, lilv and jalv drive the plug-ins as the renderer renders"

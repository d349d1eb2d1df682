#!/usr/bin/env bash
# The shipped PipeWire filter-chain (resources/linux/zem-sorn-microphone.conf)
# in a private PipeWire daemon: its own runtime and config folders inside the
# work folder, no session manager, no D-Bus, no device, a dummy driver. The
# file is loaded as a user enables it, with only the capture target changed to
# a test source (pw-play of a voice-like file). The virtual source, recorded
# with pw-record, equals zem-sorn-render's mono render of the "Podcast Leveler"
# settings to float rounding; `pw-cli set-param` of the output level while it
# plays changes the rest of the recording as the renderer says. The player is
# recorded beside the chain, so the offset between the two is the latency the
# chain adds. Exit 77 (a skip) when PipeWire cannot start here.
# ZEM_PW_QUANTUM (default 1024) sets the quantum; ZEM_PW_SECONDS the length.
source "$(dirname "$0")/e2e-common.sh"
e2e_need pipewire pipewire-bin python3
render=${ZEM_RENDER:-$build/tools/zem-sorn-render}
bundle=${ZEM_LV2_BUNDLE:-$artefacts/LV2/ZEM-SORN.lv2}
shipped=$root/resources/linux/zem-sorn-microphone.conf
e2e_need_file "$render" "$bundle" "$shipped"
quantum=${ZEM_PW_QUANTUM:-1024}
seconds=${ZEM_PW_SECONDS:-8}
align="python3 $root/scripts/tests/wav-align.py --quantum=$quantum"
tolerance=1e-6
source "$root/scripts/tests/pipewire-daemon.sh"

# The user's step, with the capture target named: the copy differs from the
# shipped file in that one line.
sed 's|^\( *\)#target.object = ""|\1target.object = "zem-test-voice"|' "$shipped" >"$work/zem-sorn-microphone.conf"
changed=$(diff "$shipped" "$work/zem-sorn-microphone.conf" | grep -c '^[<>]' || true)
[ "$changed" = 2 ] || fail "the loaded copy differs from the shipped file in more than the capture target"
pw_start_daemon "$quantum" "$work/zem-sorn-microphone.conf" "$bundle"
node_props "$source_node" >"$out/source.txt"
grep -q 'node.description = "ZEM-SORN Microphone"' "$out/source.txt" || fail "the source is not called ZEM-SORN Microphone: $(cat "$out/source.txt")"
grep -q 'media.class = "Audio/Source"' "$out/source.txt" || fail "the chain is no Audio/Source: $(cat "$out/source.txt")"
echo "PipeWire $(pipewire --version | sed -n 's/.*libpipewire \([0-9.]*\).*/\1/p' | head -n1), quantum $quantum at 48 kHz: \"ZEM-SORN Microphone\" is up"

# The voice, a whole number of quanta long after a lead-in of four quanta of
# silence (a player late in its first cycles loses only silence), and the
# renderer's two takes of it.
python3 "$root/scripts/tests/wav-tool.py" signal "$work/voice.wav" 1 "$seconds"
python3 - "$work/voice.wav" $(( 4 * quantum )) <<'PYTHON'
import struct, sys
path, lead = sys.argv[1], int(sys.argv[2])
data = open(path, "rb").read()
header, payload = bytearray(data[:44]), data[44:]
payload = bytes(4 * lead) + payload
struct.pack_into("<I", header, 4, 36 + len(payload))
struct.pack_into("<I", header, 40, len(payload))
open(path, "wb").write(bytes(header) + payload)
PYTHON
renderer() { # OUT [--set ID=VALUE...]
    local target=$1
    shift
    rm -rf "$work/r" && mkdir -p "$work/r"
    "$render" -q --no-latency-comp --bits 32f --block "$quantum" -p "Podcast Leveler" "$@" -o "$work/r" "$work/voice.wav" \
        || fail "zem-sorn-render failed"
    mv "$work/r/"*.wav "$target"
}
renderer "$out/leveler.wav"
renderer "$out/leveler-quieter.wav" --set output=-6

ports='adapter.auto-port-config = { mode = dsp monitor = false control = false position = preserve }'
# One take: a stereo recorder (left the player itself, right the source) and
# the player, both held back until the last link joins them to the driver,
# so that the three start in the same cycle; the output level changed while
# it plays. Sets take_ok=0 when the recording lost or repeated a quantum.
take() {
    local n=$1 rec=$out/take$1.wav recorder player
    rm -f "$rec"
    pw pw-cli set-param "$(node_id "$capture_node")" Props '{ params = [ "zem:output" 0.0 ] }' >/dev/null
    timeout 120 pw-record -P "{ $ports node.name = zem-test-recorder node.autoconnect = false node.want-driver = false }" \
        --rate 48000 --channels 2 --channel-map FL,FR --format f32 "$rec" 2>"$out/recorder$n.log" &
    recorder=$!
    started_pids+=("$recorder")
    timeout 120 pw-play -P "{ $ports node.name = zem-test-voice node.autoconnect = false node.want-driver = false }" \
        "$work/voice.wav" 2>"$out/player$n.log" &
    player=$!
    started_pids+=("$player")
    e2e_wait_for 10 bash -c "timeout 5 pw-link -i | grep -qx zem-test-recorder:input_FR" || fail "pw-record shows no ports"
    e2e_wait_for 10 bash -c "timeout 5 pw-link -o | grep -qx zem-test-voice:output_MONO" || fail "pw-play shows no port"
    pw pw-link zem-test-voice:output_MONO zem-test-recorder:input_FL || fail "cannot link the player to the recorder"
    pw pw-link zem-test-voice:output_MONO "$capture_node:input_MONO" || fail "cannot link the player to the chain"
    pw pw-link "$source_node:capture_MONO" zem-test-recorder:input_FR || fail "cannot link the source to the recorder"
    sleep "$(( seconds / 2 ))"
    # The commands the README gives, on the chain's input by name.
    pw pw-cli set-param "$capture_node" Props '{ params = [ "zem:output" -6.0 ] }' >"$out/set-param$n.log" 2>&1 \
        || fail "pw-cli set-param failed: $(cat "$out/set-param$n.log")"
    pw pw-cli enum-params "$capture_node" Props | grep -A1 -F '"zem:output"' | grep -q 'Float -6.0' \
        || fail "pw-cli enum-params does not show the new output level"
    wait "$player" || fail "pw-play failed: $(cat "$out/player$n.log")"
    sleep 0.5
    kill -INT "$recorder"
    wait "$recorder" || true
    [ -s "$rec" ] || fail "pw-record wrote nothing"

    take_ok=1
    local status=0 direct
    direct=$($align "$rec:0" "$work/voice.wav" 0) || status=$?
    echo "take $n, the player as recorded:"
    sed 's/^/    /' <<<"$direct"
    if [ $status -eq 2 ]; then take_ok=0; return 0; fi
    [ $status -eq 0 ] || fail "the player's own signal is not recorded unchanged"
    status=0
    chain=$($align "$rec:1" "$out/leveler.wav" "$out/leveler-quieter.wav" 4800 $tolerance) || status=$?
    echo "take $n, the source against the renderer:"
    sed 's/^/    /' <<<"$chain"
    if [ $status -eq 2 ]; then take_ok=0; return 0; fi
    [ $status -eq 0 ] || fail "the source does not record what the renderer renders"
    local a b
    a=$(sed -n 's/^offset \([0-9-]*\).*/\1/p' <<<"$direct")
    b=$(sed -n 's/^offset \([0-9-]*\).*/\1/p' <<<"$chain")
    # The render keeps the plug-in's 38 samples: they come on top of b - a.
    echo "take $n: the chain adds $(( b - a + 38 )) samples at quantum $quantum ($(awk -v s=$(( b - a + 38 )) 'BEGIN { printf "%.2f", s / 48 }') ms), the plug-in's 38 included"
    echo "take $n: the player started $(( a / quantum )) quanta into the recording (offset $a)"
}

# A loaded machine stalls a client now and then, and the graph goes on
# without it; such a take proves nothing either way and is played again.
attempts=${ZEM_PW_ATTEMPTS:-5}
for (( attempt = 1; ; attempt++ )); do
    take "$attempt"
    [ "$take_ok" = 0 ] || break
    echo "take $attempt lost a quantum: once more"
    [ "$attempt" -lt "$attempts" ] || fail "$attempts takes in a row lost quanta at quantum $quantum"
done
echo "takes that lost a quantum before one came through whole: $(( attempt - 1 ))"

# Stopping the daemon leaves nothing running, and nothing written but the work folder.
pw_stop_daemon
for pid in "${started_pids[@]}"; do
    ! kill -0 "$pid" 2>/dev/null || fail "process $pid still runs after the daemon stopped"
done
[ -z "$(find "$HOME" -mindepth 1 -newer "$work/voice.wav" 2>/dev/null | head -n1)" ] || fail "something was written to HOME: $(find "$HOME" -mindepth 1)"
echo "PipeWire: the shipped chain on a test microphone records what zem-sorn-render renders, and follows pw-cli set-param"

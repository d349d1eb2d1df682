#!/usr/bin/env bash
# What the PipeWire microphone chain costs: the private daemon of
# scripts/tests/e2e-pipewire.sh at 48 kHz and a quantum of 256 (or
# ZEM_PW_QUANTUM), a voice played through the shipped chain and recorded for
# ZEM_PW_SECONDS (default 20), and the daemon's CPU time (/proc, user +
# system) over that run; then the same graph with PipeWire's builtin copy in
# place of the plug-in. The difference is the plug-in's cost.
# Usage: scripts/bench/pipewire-chain.sh [build dir]
source "$(dirname "$0")/../tests/e2e-common.sh"
e2e_need pipewire pipewire-bin python3
bundle=${ZEM_LV2_BUNDLE:-$artefacts/LV2/ZEM-SORN.lv2}
shipped=$root/resources/linux/zem-sorn-microphone.conf
e2e_need_file "$bundle" "$shipped"
quantum=${ZEM_PW_QUANTUM:-256}
seconds=${ZEM_PW_SECONDS:-20}
source "$root/scripts/tests/pipewire-daemon.sh"
ports='adapter.auto-port-config = { mode = dsp monitor = false control = false position = preserve }'

python3 "$root/scripts/tests/wav-tool.py" signal "$work/voice.wav" 1 $(( seconds + 4 ))
# The same chain with the plug-in's node swapped for a plain copy.
python3 - "$shipped" "$work/copy/zem-sorn-microphone.conf" <<'PYTHON'
import os, re, sys
text = open(sys.argv[1]).read()
text = re.sub(r"nodes = \[.*?\n                \]", "nodes = [ { type = builtin name = zem label = copy } ]", text, flags=re.S)
os.makedirs(os.path.dirname(sys.argv[2]), exist_ok=True)
open(sys.argv[2], "w").write(text)
PYTHON

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# The daemon's CPU share over the run, in percent of one core, into cpu_share.
# (Run in this shell, not in $(...), so that a failure stops what it started.)
measure() {
    local chain=$1 player recorder before after
    pw_start_daemon "$quantum" "$chain" "$bundle"
    timeout $(( seconds + 60 )) pw-record -P "{ $ports node.name = zem-bench-recorder node.autoconnect = false node.want-driver = false }" \
        --rate 48000 --channels 1 --format f32 "$work/bench.wav" 2>/dev/null &
    recorder=$!
    started_pids+=("$recorder")
    timeout $(( seconds + 60 )) pw-play -P "{ $ports node.name = zem-bench-voice node.autoconnect = false node.want-driver = false }" \
        "$work/voice.wav" 2>/dev/null &
    player=$!
    started_pids+=("$player")
    e2e_wait_for 10 bash -c "timeout 5 pw-link -i | grep -qx zem-bench-recorder:input_MONO" || fail "pw-record shows no port"
    e2e_wait_for 10 bash -c "timeout 5 pw-link -o | grep -qx zem-bench-voice:output_MONO" || fail "pw-play shows no port"
    pw pw-link zem-bench-voice:output_MONO "$capture_node:input_MONO" || fail "cannot link the player"
    pw pw-link "$source_node:capture_MONO" zem-bench-recorder:input_MONO || fail "cannot link the recorder"
    sleep 2
    before=$(cpu_ticks "$daemon")
    sleep "$seconds"
    after=$(cpu_ticks "$daemon")
    kill "$player" "$recorder" 2>/dev/null || true
    wait "$player" "$recorder" 2>/dev/null || true
    pw_stop_daemon
    cpu_share=$(awk -v t=$(( after - before )) -v hz="$(getconf CLK_TCK)" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }')
}

measure "$shipped"
with=$cpu_share
measure "$work/copy/zem-sorn-microphone.conf"
without=$cpu_share
echo "PipeWire daemon at 48 kHz, quantum $quantum, ${seconds} s of voice through the chain ($(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)):"
echo "  with ZEM-SORN: $with % of one core"
echo "  with a plain copy in its place: $without % of one core"
echo "  the plug-in's share: $(awk -v a="$with" -v b="$without" 'BEGIN { printf "%.2f", a - b }') % of one core"

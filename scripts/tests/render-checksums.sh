#!/usr/bin/env bash
# Renders a fixed matrix of settings through zem-sorn-render and prints one
# SHA-256 per render: every factory program, each character at press 80 and warmth 0 and
# 100 %, high-pass off, mono, at 44.1, 48 and 96 kHz, in blocks of 1, 64, 512
# and 1000. Output is 32-bit float, so any change of a single bit shows.
# Two builds' lists, diffed, tell whether a change moved the sound at all.
#
# Usage: scripts/tests/render-checksums.sh [renderer] > sums.txt
#        (default: $ZEM_BUILD_DIR/tools/zem-sorn-render, or build/'s)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/scripts/bench/vocal-signal.sh"
renderer="${1:-${ZEM_BUILD_DIR:-$root/build}/tools/zem-sorn-render}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"

programs=("Default" "Smooth Pop Vocal" "Rap Upfront" "R&B Silk" "Podcast Leveler"
          "Gentle Glue" "Punchy Trap" "Brick Limit" "Parallel Crush" "Warm Vintage")

render() {
    local name=$1 input=$2
    shift 2
    "$renderer" -q --force --bits 32f -o "$work/out.wav" "$@" "$input"
    printf '%s  %s\n' "$(sha256sum < "$work/out.wav" | cut -d' ' -f1)" "$name"
}

for rate in 44100 48000 96000; do
    write_vocal_signal "$work/in-$rate.wav" 3 "$rate"
    python3 - "$work/in-$rate.wav" "$work/mono-$rate.wav" <<'PYTHON'
import sys, wave
with wave.open(sys.argv[1]) as r:
    params, data = r.getparams(), r.readframes(r.getnframes())
with wave.open(sys.argv[2], 'wb') as w:
    w.setnchannels(1); w.setsampwidth(params.sampwidth); w.setframerate(params.framerate)
    w.writeframes(b''.join(data[i:i + 2] for i in range(0, len(data), 4)))
PYTHON
done

for rate in 44100 48000 96000; do
    for block in 1 64 512 1000; do
        for program in "${programs[@]}"; do
            render "$rate $block program '$program'" "$work/in-$rate.wav" --block "$block" -p "$program"
        done
        for character in 0 1 2; do
            for warmth in 0 100; do
                render "$rate $block character $character warmth $warmth hpf off" "$work/in-$rate.wav" \
                    --block "$block" --set character=$character --set warmth=$warmth --set hpf=0 --set press=80
            done
        done
        render "$rate $block mono" "$work/mono-$rate.wav" --block "$block"
    done
done

#!/usr/bin/env bash
# Real-time factor of zem-sorn-render: a 60 s stereo 48 kHz file with default
# settings, timed as a whole process (start-up, decoding, processing, writing).
# Usage: scripts/bench/render.sh [runs]   (ZEM_BUILD_DIR picks the build folder)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/scripts/bench/vocal-signal.sh"
build="${ZEM_BUILD_DIR:-$root/build}"
renderer="$build/tools/zem-sorn-render"
runs="${1:-5}"
seconds=60
rate=48000

if [[ ! -x "$renderer" ]]; then
    cmake --build "$build" --target zem-sorn-render
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
input="$work/input.wav"
output="$work/output.wav"

write_vocal_signal "$input" "$seconds" "$rate"

echo "renderer: $renderer"
echo "input:    ${seconds} s, stereo, ${rate} Hz, 16-bit WAV"

# Wall-clock time is what a user waits; CPU time (user + system) shows the
# cost apart from other load on the machine.
walls=()
cpus=()
for ((i = 1; i <= runs; i++)); do
    read -r wall user system < <( { /usr/bin/time -f '%e %U %S' "$renderer" -q --force -o "$output" "$input"; } 2>&1 | tail -n 1 )
    cpu="$(echo "$user + $system" | bc -l)"
    walls+=("$wall")
    cpus+=("$cpu")
    printf 'run %d: %s s wall (%.0fx real time), %.2f s CPU (%.0fx)\n' "$i" "$wall" "$(echo "$seconds / $wall" | bc -l)" \
        "$cpu" "$(echo "$seconds / $cpu" | bc -l)"
done

median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
wall="$(median "${walls[@]}")"
cpu="$(median "${cpus[@]}")"
printf 'median wall: %s s for %d s of audio = %.0fx real time\n' "$wall" "$seconds" "$(echo "$seconds / $wall" | bc -l)"
printf 'median CPU:  %.2f s for %d s of audio = %.0fx real time\n' "$cpu" "$seconds" "$(echo "$seconds / $cpu" | bc -l)"

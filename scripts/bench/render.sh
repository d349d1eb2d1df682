#!/usr/bin/env bash
# Real-time factor of zem-sorn-render: a 60 s stereo 48 kHz file with default
# settings, timed as a whole process (start-up, decoding, processing, writing).
# Usage: scripts/bench/render.sh [runs]   (ZEM_BUILD_DIR picks the build folder)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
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

# A vocal-like test signal: a gliding tone with noise, loud and quiet phrases.
if command -v python3 >/dev/null; then
    python3 - "$input" "$seconds" "$rate" <<'EOF'
import array, math, random, sys, wave
path, seconds, rate = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
random.seed(1)
frames = array.array('h')
phase = 0.0
for i in range(seconds * rate):
    t = i / rate
    phase += 2.0 * math.pi * (180.0 + 120.0 * math.sin(t * 0.7)) / rate
    level = 0.7 if int(t * 2) % 3 else 0.1
    v = level * (0.8 * math.sin(phase) + 0.2 * (random.random() * 2 - 1))
    s = int(v * 32767)
    frames.append(s)
    frames.append(int(s * 0.9))
with wave.open(path, 'wb') as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate)
    w.writeframes(frames.tobytes())
EOF
else
    if ! command -v sox >/dev/null; then
        apt-get install -y sox >/dev/null
    fi
    sox -n -r "$rate" -c 2 -b 16 "$input" synth "$seconds" sine 180-300 vol 0.5
fi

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

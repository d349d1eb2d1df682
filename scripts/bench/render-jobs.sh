#!/usr/bin/env bash
# Wall-clock speed-up of zem-sorn-render -j: the same batch of 8 files
# (stereo, 48 kHz, 16-bit, 120 s each by default) rendered with -j 1 and with
# -j N (default: the number of cores), the two alternating so that other load
# on the machine falls on both alike. Prints each run and the medians.
# Usage: scripts/bench/render-jobs.sh [runs] [jobs] [seconds]   (ZEM_BUILD_DIR picks the build folder)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/scripts/bench/vocal-signal.sh"
build="${ZEM_BUILD_DIR:-$root/build}"
renderer="$build/tools/zem-sorn-render"
runs="${1:-5}"
jobs="${2:-$(nproc)}"
files=8
seconds="${3:-120}"
rate=48000

if [[ ! -x "$renderer" ]]; then
    cmake --build "$build" --target zem-sorn-render
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/out"

write_vocal_signal "$work/take1.wav" "$seconds" "$rate"
for ((i = 2; i <= files; i++)); do cp "$work/take1.wav" "$work/take$i.wav"; done

echo "renderer: $renderer"
echo "batch:    $files files of ${seconds} s, stereo, ${rate} Hz, 16-bit WAV; -j 1 against -j $jobs, $runs runs each"
echo "load:     $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"

time_run() {
    { /usr/bin/time -f '%e %U %S' "$renderer" -q --force -j "$1" -o "$work/out" "$work"/take*.wav; } 2>&1 | tail -n 1
}

serial=()
parallel=()
for ((i = 1; i <= runs; i++)); do
    read -r wall1 user1 system1 < <(time_run 1)
    read -r wallN userN systemN < <(time_run "$jobs")
    serial+=("$wall1")
    parallel+=("$wallN")
    printf 'run %d: -j 1 %6.2f s wall (%.2f s CPU), -j %d %6.2f s wall (%.2f s CPU), speed-up %.2fx\n' "$i" \
        "$wall1" "$(echo "$user1 + $system1" | bc -l)" "$jobs" "$wallN" "$(echo "$userN + $systemN" | bc -l)" \
        "$(echo "$wall1 / $wallN" | bc -l)"
done

median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
m1="$(median "${serial[@]}")"
mN="$(median "${parallel[@]}")"
printf 'median wall: -j 1 %.2f s, -j %d %.2f s: speed-up %.2fx\n' "$m1" "$jobs" "$mN" "$(echo "$m1 / $mN" | bc -l)"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz) with clang, libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer into build/asan, and runs each one for a fixed
# number of executions, starting from the committed corpus and the inputs that
# once failed (tests/fuzz/findings). A crash, a hang, a sanitizer report or a
# failed check fails the run; libFuzzer then leaves the input in
# build/asan/fuzz/TARGET/. ZEM_FUZZ_SCALE=N runs N times as many executions.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${ZEM_BUILD_DIR:-$root/build}"
scale="${ZEM_FUZZ_SCALE:-1}"

# target, executions, longest input in bytes, time limit in seconds
plan=(
    "state             40000 4096 150"
    "preset_file      150000 4096 150"
    "theme_file       200000  256  90"
    "window_size     2000000  256  90"
    "render_arguments 1000000 1024 120"
    "state_file        20000 4096 150"
    "audio_file        400000 65536 300"
    "lv2_instance        3000  512 150"
)

names=()
for line in "${plan[@]}"; do
    read -r name _ <<< "$line"
    names+=("fuzz_$name")
done
"$root/scripts/build/sanitized-build.sh" asan "${names[@]}"

export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

started=$SECONDS
total=0
summary=""
for line in "${plan[@]}"; do
    read -r name runs maxlen seconds <<< "$line"
    work="$build/asan/fuzz/$name"
    mkdir -p "$work/corpus"
    seeds=("$root/tests/fuzz/corpus/$name")
    [ -d "$root/tests/fuzz/findings/$name" ] && seeds+=("$root/tests/fuzz/findings/$name")

    start=$SECONDS
    if ! "$build/asan/tests/fuzz/fuzz_$name" -runs=$((runs * scale)) -max_total_time=$((seconds * scale)) \
            -timeout=10 -rss_limit_mb=2048 -max_len="$maxlen" -print_final_stats=1 \
            -artifact_prefix="$work/" "$work/corpus" "${seeds[@]}" > "$work/log.txt" 2>&1; then
        tail -n 80 "$work/log.txt"
        echo "fuzz $name: FAILED (input and log in $work)"
        exit 1
    fi

    executions="$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$work/log.txt" | tail -n 1)"
    coverage="$(grep -o 'cov: [0-9]*' "$work/log.txt" | tail -n 1 | cut -d' ' -f2)"
    total=$((total + ${executions:-0}))
    summary+="$(printf '%-18s %10s executions  %5s s  coverage %s' "$name" "${executions:-?}" "$((SECONDS - start))" "${coverage:-?}")"$'\n'
done

echo "fuzz: executions per target"
printf '%s' "$summary"
echo "fuzz: $total executions in $((SECONDS - started)) s, no failure"

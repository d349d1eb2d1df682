#!/usr/bin/env bash
# ZEM-SORN's LV2 plug-in side by side with the compressors Debian packages
# (LSP, Zam, Calf, x42, SWH), all run through lilv on the same signal in
# blocks of 64 and 512. Installs the missing ones with apt-get when it can;
# those it cannot are skipped with a line saying so.
#
# Usage: scripts/bench/side-by-side.sh [repetitions] [extra benchmark flags]
#          CPU time per sample and channel, the median of the repetitions (default 5)
#        scripts/bench/side-by-side.sh --instructions
#          instructions per sample and channel under callgrind, which noise does not move
# ZEM_BUILD_DIR picks the build folder; run it under nice on a shared machine.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${ZEM_BUILD_DIR:-$root/build}"
instructions=false
if [ "${1:-}" = "--instructions" ]; then
    instructions=true
    shift
fi
repetitions="${1:-5}"
shift || true

packages="lsp-plugins-lv2 zam-plugins calf-plugins x42-plugins swh-lv2"
$instructions && packages="$packages valgrind"
missing=""
for p in $packages; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
    if [ "$(id -u)" = 0 ]; then apt=(apt-get); elif sudo -n true 2>/dev/null; then apt=(sudo -n apt-get); else apt=(); fi
    if [ ${#apt[@]} -eq 0 ] || ! { "${apt[@]}" update -qq && DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq --no-install-recommends $missing >/dev/null; }; then
        echo "skipped: could not install$missing (apt-get install$missing); what needs them is left out"
    fi
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${ZEM_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)" --target zem_benchmarks >/dev/null
bench="$build/benchmarks/zem_benchmarks"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if $instructions; then
    command -v valgrind >/dev/null || { echo "skipped: valgrind is not installed (apt-get install valgrind)"; exit 0; }
    command -v python3 >/dev/null || { echo "skipped: counting instructions needs python3"; exit 0; }
    # One short run of each under callgrind, counting only what the host's
    # run() calls cost; the benchmark reports how many frames went through it.
    for name in $("$bench" --benchmark_list_tests --benchmark_filter='^BM_Lv2SideBySide/'); do
        file="$work/$(echo "$name" | tr '/' '_')"
        valgrind --tool=callgrind --callgrind-out-file="$file.cg" --toggle-collect='Lv2Plugin::run(*' \
            "$bench" --benchmark_filter="^$name\$" --benchmark_min_time=1e-9 \
            --benchmark_format=json >"$file.json" 2>/dev/null || true
        callgrind_annotate "$file.cg" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1; exit }' >"$file.ir" || true
    done
else
    # Repetitions in random order, so every plug-in meets the machine's drift alike.
    run() {
        "$bench" --benchmark_filter='^BM_Lv2SideBySide/' \
            --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
            --benchmark_report_aggregates_only=true --benchmark_out="$work/times.json" --benchmark_out_format=json "$@"
    }
    if ! command -v python3 >/dev/null; then
        run "$@"
        exit 0
    fi
    # A plug-in that is not there says so once, in the summary, not once per repetition.
    run "$@" | grep -v 'ERROR OCCURRED' || true
fi

python3 - "$work" <<'PY'
import glob, json, os, sys
work = sys.argv[1]
rows, skipped = {}, {}

def add(name, label, block, value):
    rows.setdefault(name, {"label": label})[block] = value

if os.path.exists(work + "/times.json"):
    title = "\nCPU ns per sample and channel, median of the repetitions"
    for r in json.load(open(work + "/times.json"))["benchmarks"]:
        name, block = r["run_name"].rsplit("/", 1)
        if r.get("error_occurred"):
            skipped.setdefault(name, r["error_message"])
        elif r.get("aggregate_name") == "median" or r["run_type"] == "iteration":
            # With one repetition there is no median, only the run itself.
            add(name, r.get("label", name), block, r["ns_per_sample_ch"] * 1e9)
else:
    title = "Instructions per sample and channel in the plug-in's run()"
    for path in sorted(glob.glob(work + "/*.json")):
        try:
            r = json.load(open(path))["benchmarks"][0]
            name, block = r["name"].rsplit("/", 1)
            if r.get("error_occurred"):
                skipped.setdefault(name, r["error_message"])
            else:
                add(name, r.get("label", name), block, int(open(path[:-5] + ".ir").read()) / (r["frames"] * 2))
        except (ValueError, IndexError, KeyError, OSError):
            print("%s: no figure (callgrind or the benchmark failed)" % os.path.basename(path)[:-5])

ours = rows.get("BM_Lv2SideBySide/zem-sorn", {})
print(title + " (x ZEM-SORN in brackets)")
print("%-62s %16s %16s" % ("plug-in", "block 64", "block 512"))
for name, row in sorted(rows.items(), key=lambda item: (item[1] is not ours, item[1]["label"])):
    cells = []
    for block in ("64", "512"):
        v = row.get(block)
        cells.append("-" if v is None else "%.1f (%.2f x)" % (v, v / ours[block]) if block in ours else "%.1f" % v)
    print("%-62s %16s %16s" % (row["label"], *cells))
for message in sorted(skipped.values()):
    print(message)
PY

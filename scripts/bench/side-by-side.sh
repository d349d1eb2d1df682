#!/usr/bin/env bash
# ZEM-SORN's LV2 plug-in side by side with the compressors Debian packages
# (LSP, Zam, Calf, x42, SWH), all run through lilv on the same signal in
# blocks of 64 and 512. Installs the missing ones with apt-get when it can;
# those it cannot are skipped with a line saying so.
# Usage: scripts/bench/side-by-side.sh [repetitions] [extra benchmark flags]
#        (ZEM_BUILD_DIR picks the build folder; run it under nice on a shared machine)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${ZEM_BUILD_DIR:-$root/build}"
repetitions="${1:-5}"
shift || true

packages="lsp-plugins-lv2 zam-plugins calf-plugins x42-plugins swh-lv2"
missing=""
for p in $packages; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
    if [ "$(id -u)" = 0 ]; then apt=(apt-get); elif sudo -n true 2>/dev/null; then apt=(sudo -n apt-get); else apt=(); fi
    if [ ${#apt[@]} -eq 0 ] || ! { "${apt[@]}" update -qq && DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq --no-install-recommends $missing >/dev/null; }; then
        echo "skipped: could not install$missing (apt-get install$missing); their compressors are left out"
    fi
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${ZEM_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)" --target zem_benchmarks >/dev/null

json="$(mktemp)"
trap 'rm -f "$json"' EXIT
# Repetitions in random order, so every plug-in meets the machine's drift alike.
run() {
    "$build/benchmarks/zem_benchmarks" --benchmark_filter='^BM_Lv2SideBySide/' \
        --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
        --benchmark_report_aggregates_only=true --benchmark_out="$json" --benchmark_out_format=json "$@"
}
if ! command -v python3 >/dev/null; then
    run "$@"
    exit 0
fi
# A plug-in that is not there says so once, in the summary, not once per repetition.
run "$@" | grep -v 'ERROR OCCURRED' || true

python3 - "$json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
rows, skipped = {}, {}
for r in runs:
    name, block = r["run_name"].rsplit("/", 1)
    if r.get("error_occurred"):
        skipped.setdefault(name, r["error_message"])
    elif r.get("aggregate_name") == "median" or r["run_type"] == "iteration":
        # With one repetition there is no median, only the run itself.
        rows.setdefault(name, {"label": r.get("label", name)})[block] = r["per_sample_and_channel"] * 1e9
ours = rows.get("BM_Lv2SideBySide/zem-sorn", {})
print("\nCPU ns per sample and channel, median of the repetitions (x ZEM-SORN in brackets)")
print("%-52s %16s %16s" % ("plug-in", "block 64", "block 512"))
for name, row in sorted(rows.items(), key=lambda item: (item[1] is not ours, item[1]["label"])):
    cells = []
    for block in ("64", "512"):
        ns = row.get(block)
        cells.append("-" if ns is None else "%.1f (%.2f x)" % (ns, ns / ours[block]) if block in ours else "%.1f" % ns)
    print("%-52s %16s %16s" % (row["label"], *cells))
for message in sorted(skipped.values()):
    print(message)
PY

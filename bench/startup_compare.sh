#!/usr/bin/env bash
# QuillbayMCP's start-up against another build of it (say, of the commit before), in one run: ROUNDS (12)
# alternating rounds of RUNS (50) starts timed by startup_bench, each on its own fresh home; prints each
# program's median of the round medians and its best round. PIN, when set, is put before the harness
# (for example PIN="taskset -c 7", so that both run on one core). Run by hand, not part of the test run.
# Usage: bench/startup_compare.sh <QuillbayMCP before> <QuillbayMCP after>   (absolute paths)
# STARTUP_BENCH may name an already built harness; QUILLBAY_BENCH_BUILD names the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -eq 2 ] || { echo "usage: bench/startup_compare.sh <QuillbayMCP before> <QuillbayMCP after>" >&2; exit 1; }
rounds="${ROUNDS:-12}"
runs="${RUNS:-50}"
build="${QUILLBAY_BENCH_BUILD:-build-bench}"
if [ -z "${STARTUP_BENCH:-}" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLBAY_BENCH=ON > /dev/null
  cmake --build "$build" --target startup_bench > /dev/null
fi
STARTUP_BENCH="${STARTUP_BENCH:-$build/bench/startup_bench}"
read -r -a pin <<< "${PIN:-}"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/quillbay-startup-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/before" "$scratch/after"
programs=(before "$1" after "$2")
for _ in $(seq "$rounds"); do
  for i in 0 2; do
    label="${programs[$i]}"
    median="$("${pin[@]}" "$STARTUP_BENCH" "$runs" "${programs[$((i + 1))]}" --home "$scratch/$label" | awk '{ print $2 }')"
    echo "$label $median" >> "$scratch/medians"
  done
done
for label in before after; do
  awk -v label="$label" '$1 == label { print $2 }' "$scratch/medians" | sort -n | awk -v label="$label" '
    { m[NR] = $1 }
    END { mid = NR % 2 ? m[(NR + 1) / 2] : (m[NR / 2] + m[NR / 2 + 1]) / 2
          printf "%-6s median of %d round medians %.3f ms, best round %.3f ms\n", label, NR, mid, m[1] }'
done

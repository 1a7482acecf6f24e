#!/usr/bin/env bash
# Start-up and search latency of QuillbayMCP, with the reference MCP memory server as the peer.
# Start-up is timed by the native startup_bench; search latency by node bench/mcp_bench.mjs.
# Run by hand, not part of the test run.
# Usage: bench/mcp_bench.sh [--runs N] [--memories N] [--searches N]
# QUILLBAY_MCP and STARTUP_BENCH may name already built programs; QUILLBAY_BENCH_BUILD names the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

runs=50
passed=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="${2:?--runs needs a number}"; shift 2 ;;
    *) passed+=("$1"); shift ;;
  esac
done

build="${QUILLBAY_BENCH_BUILD:-build-bench}"
if [ -z "${QUILLBAY_MCP:-}" ] || [ -z "${STARTUP_BENCH:-}" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLBAY_BENCH=ON > /dev/null
  cmake --build "$build" --target QuillbayMCP startup_bench > /dev/null
fi
QUILLBAY_MCP="${QUILLBAY_MCP:-$build/libexec/quillbay/QuillbayMCP}"
STARTUP_BENCH="${STARTUP_BENCH:-$build/bench/startup_bench}"
case "$QUILLBAY_MCP" in /*) ;; *) QUILLBAY_MCP="$root/$QUILLBAY_MCP" ;; esac

if [ ! -d bench/node_modules/@modelcontextprotocol/server-memory ]; then
  (cd bench && npm ci --no-audit --no-fund)
fi
node="$(command -v node)"
case "$node" in /*) ;; *) echo "node must be an installed program, found: $node" >&2; exit 1 ;; esac
peer="$root/bench/node_modules/@modelcontextprotocol/server-memory/dist/index.js"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/quillbay-bench-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/home"

# Times one program; prints its labelled figures and keeps its median (ms) in $median.
startup() {
  local label="$1"; shift
  local result
  result="$("$STARTUP_BENCH" "$runs" "$@")"
  printf '%-28s %s\n' "$label" "$result"
  median="$(awk '{ print $2 }' <<< "$result")"
}

echo "Start-up to the initialize reply (native harness; 3 warm-up runs not counted)"
# /bin/cat echoes the request: the cost of spawning and of the pipes alone.
startup 'harness floor (/bin/cat)' /bin/cat
floor=$median
startup 'QuillbayMCP' "$QUILLBAY_MCP" --home "$scratch/home"
ours=$median
MEMORY_FILE_PATH="$scratch/memory.jsonl" startup 'server-memory (reference)' "$node" "$peer"
theirs=$median
awk -v floor="$floor" -v ours="$ours" -v theirs="$theirs" 'BEGIN {
  printf "QuillbayMCP beyond the floor          %.2f ms\n", ours - floor
  printf "server-memory beyond the floor        %.2f ms\n", theirs - floor
  printf "speed-up, QuillbayMCP vs reference    %.1fx (medians)", theirs / ours
  if (ours > floor) printf ", %.1fx beyond the floor", (theirs - floor) / (ours - floor)
  printf "\n"
}'

echo
node bench/mcp_bench.mjs "$QUILLBAY_MCP" --peer "$peer" ${passed[@]+"${passed[@]}"}

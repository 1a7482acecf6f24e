#!/usr/bin/env bash
# The kill loop against QuillbayMCP: SIGKILL and SIGTERM during saves, RUNS (100) of each; see
# bench/kill_loop.cpp for what it counts. Run by hand, not part of the test run.
# QUILLBAY_MCP and KILL_LOOP may name already built programs; QUILLBAY_BENCH_BUILD names the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${RUNS:-100}"
build="${QUILLBAY_BENCH_BUILD:-build-bench}"
if [ -z "${QUILLBAY_MCP:-}" ] || [ -z "${KILL_LOOP:-}" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLBAY_BENCH=ON > /dev/null
  cmake --build "$build" --target QuillbayMCP kill_loop > /dev/null
fi
mcp="$(realpath "${QUILLBAY_MCP:-$build/libexec/quillbay/QuillbayMCP}")"
loop="${KILL_LOOP:-$build/bench/kill_loop}"
status=0
"$loop" "$mcp" KILL "$runs" || status=1
"$loop" "$mcp" TERM "$runs" || status=1
exit $status

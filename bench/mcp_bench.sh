#!/usr/bin/env bash
# Start-up and search latency of QuillbayMCP, with the reference MCP memory server as the peer.
# Run by hand, not part of the test run. QUILLBAY_MCP may name an already built program.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${QUILLBAY_MCP:-}" ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLBAY_BENCH=ON > /dev/null
  cmake --build build-bench --target QuillbayMCP > /dev/null
  QUILLBAY_MCP=build-bench/mcp-server/QuillbayMCP
fi
if [ ! -d bench/node_modules/@modelcontextprotocol/server-memory ]; then
  (cd bench && npm ci --no-audit --no-fund)
fi
exec node bench/mcp_bench.mjs "$QUILLBAY_MCP" "$@"

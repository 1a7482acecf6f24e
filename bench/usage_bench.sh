#!/usr/bin/env bash
# The session scan over generated session logs of both agents,
# beside cat over the same files and ccusage over the same Claude Code files, in one run.
# Run by hand, not part of the test run. Usage: bench/usage_bench.sh [megabytes or long...]
# (default: long 100 500; "long" is 16 files of four 2,000,000-byte lines). Peak memory of each program too.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${QUILLBAY_BENCH_BUILD:-build-bench}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLBAY_BENCH=ON > /dev/null
cmake --build "$build" --target usage_bench > /dev/null

# ccusage, pinned by bench/ccusage/package-lock.json; its native Linux build is the program timed.
# CCUSAGE names another copy of that program (one installed elsewhere with npm).
ccusage="${CCUSAGE:-}"
if [ -z "$ccusage" ]; then
  if [ ! -d bench/ccusage/node_modules/@ccusage/ccusage-linux-x64 ]; then
    (cd bench/ccusage && npm ci --no-audit --no-fund --loglevel=error)
  fi
  ccusage="$PWD/bench/ccusage/node_modules/@ccusage/ccusage-linux-x64/bin/ccusage"
fi
[ -x "$ccusage" ] || chmod u+x "$ccusage"
"$build/bench/usage_bench" "$ccusage" "$@"

#!/usr/bin/env bash
# Time from starting Quillbay to its window's first painted frame, on an empty library.
# Offscreen by default; under Xvfb with --xvfb. Not part of the test run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLBAY_BENCH=ON > /dev/null
cmake --build "$build" --target first_frame_probe first_frame_bench > /dev/null
runs=${RUNS:-20}
if [ "${1:-}" = "--xvfb" ]; then
  exec xvfb-run -a -s "-screen 0 1400x900x24" "$build/bench/first_frame_bench" "$runs" "$PWD/$build/bin/first_frame_probe"
fi
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bench/first_frame_bench" "$runs" "$PWD/$build/bin/first_frame_probe"

#!/usr/bin/env bash
# Builds the item page benchmark in release mode and runs it, offscreen. Not part of the test run.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLBAY_BENCH=ON > /dev/null
cmake --build build-bench --target item_page_bench
QT_QPA_PLATFORM=offscreen build-bench/bench/item_page_bench "$@"

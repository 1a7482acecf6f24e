#!/usr/bin/env bash
# How far a change to a header reaches: the objects of a built tree whose recorded dependencies include it
# (ninja -t deps), of all the tree's objects. Run by hand, not part of the test run.
# Usage: bench/header_fanout.sh [header...]   (paths from the checkout's root; BUILD names the build folder)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build}"
[ -f "$build/build.ninja" ] || { echo "no Ninja build in $build: run scripts/test first" >&2; exit 1; }
if [ $# -eq 0 ]; then
  set -- core/agents/CallLog.h core/agents/ConnectionPlanner.h core/usage/UsageReport.h core/store/Item.h \
    core/library/Library.h
fi
# Dependencies are recorded relative to the build folder, or absolute.
source_from_build="$(realpath --relative-to="$build" .)"
deps="$(ninja -C "$build" -t deps)"
total="$(ninja -C "$build" -t targets all | grep -c '\.o: ')"
for header in "$@"; do
  [ -f "$header" ] || { echo "no such header: $header" >&2; exit 1; }
  reached="$(awk -v relative="$source_from_build/$header" -v absolute="$PWD/$header" '
    /^[^ ].*: #deps/ { object = $1; next }
    $1 == relative || $1 == absolute { hit[object] = 1 }
    END { n = 0; for (o in hit) n++; print n }' <<< "$deps")"
  printf '%-36s %4d of %d objects\n' "$header" "$reached" "$total"
done

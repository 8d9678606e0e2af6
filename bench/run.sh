#!/bin/sh
# Builds the benchmarks in a Release build (build-bench) and runs them all
# without a display. Arguments go to bench_ui: [runs] [next-samples].
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DSORAMI_BENCHMARKS=ON >/dev/null
cmake --build "$build" --parallel 2 --target bench_engine bench_ui

export QT_QPA_PLATFORM=offscreen
echo "== engine =="
"$build/bench/bench_engine"
echo
echo "== windows =="
"$build/bench/bench_ui" "$@"

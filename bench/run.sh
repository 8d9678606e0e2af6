#!/bin/sh
# Builds the benchmarks in a Release build (build-bench) and runs them all
# without a display. Arguments go to bench_ui: [runs] [next-samples]
# (`bench/run.sh 5 100` for a quick look). The exit status is bench_ui's: 0 when
# every target is met. With SORAMI_PLAIN_QT=1 the trainer takes the plain Qt way
# instead of its speed pieces (ui/FastPaths.h), which shows what they buy.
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

#!/usr/bin/env bash
# Builds the plug-in and the switching benchmark in Release and runs it. Extra arguments go to the
# benchmark: --runs N (runs per plug-in, 5 by default), --switches N (20000 by default), --plugin PATH
# (another build's Tavrel.vst3), --click-every-us N (how often the other thread sets "B": every 3000 us by
# default, without a pause at 0).
set -euo pipefail
cd "$(dirname "$0")/../../.."

build_dir=build/bench
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVREL_BENCH=ON > /dev/null
nice cmake --build "$build_dir" --target tavrel_switching

exec "$build_dir/bench/hosted/switching/tavrel_switching_artefacts/Release/tavrel_switching" "$@"

#!/usr/bin/env bash
# Builds the release plug-ins and the editor idle benchmark, then runs it on a virtual X display.
# Arguments go to the benchmark: [--seconds S] [--rounds N] [--formats VST3,LV2] [--audio none,silence,tone]
#                                 [--vst3 bundle] [--lv2 bundle] [--no-reference] [--hold S]
set -euo pipefail
cd "$(dirname "$0")/../../.."

if ! command -v xvfb-run > /dev/null; then
    echo "xvfb-run is missing: install the Debian package xvfb" >&2
    exit 1
fi

build_dir=build/bench
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVREL_BENCH=ON > /dev/null
cmake --build "$build_dir" --target tavrel_editor_idle -j4

xvfb-run -a -s "-screen 0 1920x1080x24" \
    "$build_dir/bench/hosted/editor_idle/tavrel_editor_idle_artefacts/Release/tavrel_editor_idle" "$@"

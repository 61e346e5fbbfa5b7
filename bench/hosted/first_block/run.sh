#!/usr/bin/env bash
# Builds the plug-in and the first-block benchmark in Release and runs it. Extra arguments go to the
# benchmark: --runs N (runs per figure, 7 by default), --plugin [NAME=]PATH (another build's Tavrel.vst3;
# given more than once, the builds take turns in one run), --detail.
set -euo pipefail
cd "$(dirname "$0")/../../.."

# The peer delay used as a second reference, installed if missing.
if [ ! -e /usr/lib/lv2/calf.lv2/manifest.ttl ]; then
    if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi
    flock /tmp/apt.lock "${as_root[@]}" apt-get update -qq
    flock /tmp/apt.lock "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends calf-plugins
fi

build_dir=build/bench
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVREL_BENCH=ON > /dev/null
nice cmake --build "$build_dir" --target tavrel_first_block

exec "$build_dir/bench/hosted/first_block/tavrel_first_block_artefacts/Release/tavrel_first_block" "$@"

#!/usr/bin/env bash
# Builds the release plug-ins and installs them into the user's plug-in folders (~/.vst3 and ~/.lv2).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

build_dir=build/release
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" --target Tavrel_VST3 Tavrel_LV2

artefacts="$build_dir/Tavrel_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Tavrel.vst3" "$HOME/.lv2/Tavrel.lv2"
cp -r "$artefacts/VST3/Tavrel.vst3" "$HOME/.vst3/"
cp -r "$artefacts/LV2/Tavrel.lv2" "$HOME/.lv2/"
echo "Installed Tavrel into $HOME/.vst3 and $HOME/.lv2"

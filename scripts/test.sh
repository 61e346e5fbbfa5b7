#!/usr/bin/env bash
# Builds the plug-ins and every test under AddressSanitizer and UndefinedBehaviorSanitizer, then runs the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

build_dir=build/tests
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVREL_TESTS=ON -DTAVREL_SANITIZE=ON
cmake --build "$build_dir"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"

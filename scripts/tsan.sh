#!/usr/bin/env bash
# Builds the state and split-testing tests with ThreadSanitizer in build/tsan and runs them. Not part of
# scripts/test.sh: a second instrumented build of JUCE takes about as long as the whole test run.
# Extra arguments go to both test programs (for instance --gtest_repeat=5).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

build_dir=build/tsan
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVREL_TESTS=ON -DTAVREL_TSAN=ON
cmake --build "$build_dir" --target tests_state tests_editor

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/sanitizers/tsan.supp"

# Every state test (the slots, the host state, the randomizer), then the editor's A/B buttons over them.
"$build_dir/tests/tests_state" "$@"
"$build_dir/tests/tests_editor" --gtest_filter='SplitTestingTest.*' "$@"
echo "ThreadSanitizer: no reports"

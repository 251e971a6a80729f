#!/usr/bin/env bash
# Builds KOVA and runs every test (unit, headless UI and end-to-end).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
build=${KOVA_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVA_TESTS=ON ${KOVA_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"

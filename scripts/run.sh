#!/usr/bin/env bash
# Sets up, builds and installs KOVA, then starts it. With no port named, it starts the
# bundled unit simulator and puts the program's COM1 on it.
#   scripts/run.sh                      KOVA against the simulator on COM1
#   KOVA_COM1=/dev/ttyUSB0 scripts/run.sh   KOVA against a real unit
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
cd "$src"
scripts/deps.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVA_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
prefix=${KOVA_PREFIX:-$src/build/install}
cmake --install build --prefix "$prefix" >/dev/null
exec scripts/start_kova.sh "$prefix" "$@"

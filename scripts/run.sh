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

# The program writes changes.dat and transfer.log into its current directory.
work=${KOVA_WORKDIR:-$HOME/kova-work}
mkdir -p "$work"
cd "$work"

sim_pid=
if [ -z "${KOVA_COM1:-}" ]; then
  simlog=$(mktemp)
  # The simulated unit keeps its configuration in unitsim.cfg between runs; the first run
  # starts it with the sample configuration.
  unit_cfg="$work/unitsim.cfg"
  [ -f "$unit_cfg" ] || cp "$prefix/share/kova/demo_unit.cfg" "$unit_cfg"
  # A few recorded messages, so that the voice form has something to play at once.
  "$prefix/bin/kova-unitsim" --type M8420 --firmware 3.10 --options 0x03FF \
      --load "$unit_cfg" --save "$unit_cfg" --message 1=8 --message 5=12 \
      ${KOVA_SIM_ARGS:-} >"$simlog" 2>&1 &
  sim_pid=$!
  for _ in $(seq 50); do [ -s "$simlog" ] && break; sleep 0.1; done
  KOVA_COM1=$(head -n 1 "$simlog")
  export KOVA_COM1
  echo "Unit simulator on $KOVA_COM1"
fi
trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; rm -f "${simlog:-}"' EXIT
"$prefix/bin/kova" "$@"

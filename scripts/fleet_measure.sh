#!/usr/bin/env bash
# Measures a fleet backup by hand: N simulated units (each its own kova-unitsim at the real
# pace of the line), one `kova-unit read` alone, then N side by side with xargs -P, then a
# verify of every unit against its backup, side by side as well.
#   scripts/fleet_measure.sh [N]        (default 4; uses build/ unless KOVA_BUILD_DIR is set)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
bin=${KOVA_BUILD_DIR:-$src/build}
n=${1:-4}
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

for i in $(seq "$n"); do
  "$bin/kova-unitsim" --bit-time --load "$src/examples/demo_unit.cfg" >"$work/sim$i.out" 2>/dev/null &
  pids+=($!)
done
for i in $(seq "$n"); do
  for _ in $(seq 50); do [ -s "$work/sim$i.out" ] && break; sleep 0.1; done
  head -n 1 "$work/sim$i.out"
done >"$work/ports"

seconds() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

# One directory per adapter, so that every backup has its own transfer.log beside it.
read_one='d=backups/$(basename "$1"); mkdir -p "$d" && exec "$0" read --quiet --port "$1" -o "$d/unit.cfg"'
verify_one='exec "$0" verify --quiet --port "$1" "backups/$(basename "$1")/unit.cfg"'
cd "$work"

t0=$(seconds)
head -n 1 ports | xargs -n 1 sh -c "$read_one" "$bin/kova-unit"
t1=$(seconds)
echo "one unit alone:          $(elapsed "$t0" "$t1") s"

rm -rf backups
t0=$(seconds)
xargs -P "$n" -n 1 sh -c "$read_one" "$bin/kova-unit" <ports
t1=$(seconds)
echo "$n units side by side:    $(elapsed "$t0" "$t1") s"

t0=$(seconds)
xargs -P "$n" -n 1 sh -c "$verify_one" "$bin/kova-unit" <ports && status=0 || status=$?
t1=$(seconds)
echo "$n verifies side by side: $(elapsed "$t0" "$t1") s (xargs status $status)"

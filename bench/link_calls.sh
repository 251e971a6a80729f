#!/bin/bash
# System calls and instructions per exchange of a full Read from Unit, by hand, from a
# Release build configured with -DKOVA_BENCH=ON:
#   bench/link_calls.sh [BUILD_DIR]     (default: build)
# Needs strace and valgrind. The terminal reader thread and the simulator are not traced:
# the figures are the program's own. Instructions are those of read_from_unit and what it
# calls, connection included.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export KOVA_UNITSIM="$build/kova-unitsim"

exchanges() {
    grep -o 'exchanges=[0-9.]*k\?' "$1" | head -1 |
        awk -F= '{ v = $2; m = sub(/k$/, "", v) ? 1000 : 1; printf "%d\n", v * m + 0.5 }'
}

strace -c -o calls.txt "$build/link_bench" --benchmark_filter='ReadFromUnitNoDelayOnTerminal' > run.txt 2>&1
n=$(exchanges run.txt)
echo "system calls per exchange ($n exchanges, on the terminal):"
awk -v n="$n" '$NF ~ /^[a-z_0-9]+$/ && $NF != "total" && $4 ~ /^[0-9]+$/ && $4 >= n / 2 {
    printf "  %-16s %6.2f\n", $NF, $4 / n; total += $4 } END { printf "  %-16s %6.2f\n", "total", total / n }' calls.txt

valgrind --tool=callgrind --callgrind-out-file=cg.out --toggle-collect='kova::read_from_unit()' \
    "$build/link_bench" --benchmark_filter='ReadFromUnitNoDelay/' > cg.txt 2>&1
n=$(exchanges cg.txt)
ir=$(callgrind_annotate cg.out | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }')
echo "instructions per exchange ($n exchanges): $((ir / n))"

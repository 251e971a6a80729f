#!/usr/bin/env bash
# Builds the fuzz targets (clang's libFuzzer with ASan + UBSan, in build-fuzz) and runs every
# target at once for SECONDS seconds (default 60), seeded from the test fixtures, the sample
# configuration and the help sources. The corpora grow in build-fuzz/corpus between runs; a
# finding is kept as build-fuzz/findings/TARGET-crash-... (replay it by passing that file to
# build-fuzz/fuzz/fuzz_TARGET). Prints executions, coverage and findings per target and exits
# 1 when any target found something.
#   scripts/fuzz.sh [SECONDS]
# Environment: KOVA_FUZZ_BUILD_DIR (build-fuzz), KOVA_JOBS (build jobs, 6), KOVA_FUZZ_WORKERS
# (processes per target sharing its corpus, 1), KOVA_FUZZ_RUNS (executions per target after
# which it stops early; unlimited). A long campaign, for example:
#   KOVA_FUZZ_WORKERS=2 KOVA_FUZZ_RUNS=10000000 nice scripts/fuzz.sh 5400
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${KOVA_FUZZ_BUILD_DIR:-build-fuzz}
jobs=${KOVA_JOBS:-6}
workers=${KOVA_FUZZ_WORKERS:-1}
runs=${KOVA_FUZZ_RUNS:-}

command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is missing (scripts/deps.sh installs it)" >&2; exit 2; }
mkdir -p "$build"
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DKOVA_FUZZ=ON -DKOVA_TESTS=OFF \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log" >&2; exit 2; }
cmake --build "$build" -j"$jobs" >"$build/build.log" 2>&1 || { cat "$build/build.log" >&2; exit 2; }

rm -rf "$build/seeds"
"$build/fuzz/fuzz_make_seeds" . "$build/seeds"
mkdir -p "$build/corpus" "$build/findings" "$build/logs"

# target:longest input, from the one list of targets
targets=()
while read -r name _ longest; do
  case $name in ''|'#'*) continue ;; esac
  targets+=("$name:$longest")
done <fuzz/targets.txt
per_worker=()
[ -n "$runs" ] && per_worker=(-runs=$(( (runs + workers - 1) / workers )))
pids=()
for entry in "${targets[@]}"; do
  t=${entry%%:*}
  mkdir -p "$build/corpus/$t"
  rm -f "$build/logs/$t".*.log
  for w in $(seq 1 "$workers"); do
    # Leaks are not looked for: the loaders keep their tables for the life of the process.
    # Workers of one target pick up each other's finds by reloading the corpus.
    "$build/fuzz/fuzz_$t" -max_total_time="$seconds" "${per_worker[@]}" -max_len="${entry##*:}" \
        -timeout=10 -rss_limit_mb=2048 -detect_leaks=0 -print_final_stats=1 \
        -artifact_prefix="$build/findings/$t-" "$build/corpus/$t" "$build/seeds/$t" \
        >"$build/logs/$t.$w.log" 2>&1 &
    pids+=("$t:$!")
  done
done

failed=0
declare -A rc_of
for p in "${pids[@]}"; do
  rc=0
  wait "${p#*:}" || rc=$?
  [ "$rc" -ne 0 ] && rc_of[${p%%:*}]=$rc && failed=1
done
printf '%-18s %12s %8s %8s %s\n' target executions cov ft findings
for entry in "${targets[@]}"; do
  t=${entry%%:*}
  execs=$(cat "$build/logs/$t".*.log | sed -n 's/^stat::number_of_executed_units: *//p' | awk '{s += $1} END {print s}' || true)
  cov=$(cat "$build/logs/$t".*.log | grep -o 'cov: [0-9]*' | cut -d' ' -f2 | sort -n | tail -1 || true)
  ft=$(cat "$build/logs/$t".*.log | grep -o 'ft: [0-9]*' | cut -d' ' -f2 | sort -n | tail -1 || true)
  found="none"
  [ -n "${rc_of[$t]:-}" ] && found="FOUND (exit ${rc_of[$t]}, see $build/logs/$t.*.log)"
  printf '%-18s %12s %8s %8s %s\n' "$t" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$found"
done
if [ "$failed" -ne 0 ]; then
  # The report of each finding: the sanitizer's or libFuzzer's first lines and the test unit.
  for t in "${!rc_of[@]}"; do
    grep -h -A8 -E '^==[0-9]+== ?ERROR|runtime error:|deadly signal|^ALARM: working|out-of-memory \(' \
        "$build/logs/$t".*.log | head -40 >&2 || true
  done
  exit 1
fi

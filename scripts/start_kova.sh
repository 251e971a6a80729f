#!/usr/bin/env bash
# Starts an installed KOVA in its working directory (KOVA_WORKDIR, else ~/kova-work or, when
# another KOVA works there, the next free ~/kova-work-N) and, with no port named, the
# bundled unit simulator on its COM1. scripts/run.sh builds, installs and then runs this.
#   scripts/start_kova.sh PREFIX [FILE]
set -euo pipefail
prefix=${1:?usage: start_kova.sh PREFIX [FILE]}
shift

# The program writes changes.dat and transfer.log into its current directory, and only one
# KOVA works in a directory: it holds kova.lock there (flock) with its process id.
in_use() { command -v flock >/dev/null && [ -f "$1/kova.lock" ] && ! flock -n "$1/kova.lock" true 2>/dev/null; }
holder() { local pid; pid=$(head -c 20 "$1/kova.lock" 2>/dev/null | tr -cd 0-9); echo "${pid:+process $pid}"; }
if [ -n "${KOVA_WORKDIR:-}" ]; then
  work=$KOVA_WORKDIR
  if in_use "$work"; then
    echo "run.sh: $work is in use by another KOVA ($(holder "$work")); name another KOVA_WORKDIR" >&2
    exit 1
  fi
else
  # Another run.sh's KOVA in ~/kova-work: this one takes ~/kova-work-2 (or the next free one),
  # with its own simulated unit.
  work=$HOME/kova-work
  for n in 2 3 4 5 6 7 8 9; do
    in_use "$work" || break
    echo "$work is in use by another KOVA ($(holder "$work")); trying $HOME/kova-work-$n"
    work=$HOME/kova-work-$n
  done
  if in_use "$work"; then
    echo "run.sh: $HOME/kova-work to $work are all in use; name a directory in KOVA_WORKDIR" >&2
    exit 1
  fi
fi
mkdir -p "$work"
cd "$work"
echo "Working directory $work"

sim_pid=
simlog=
simerr=
trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; rm -f "${simlog:-}" "${simerr:-}"' EXIT
if [ -z "${KOVA_COM1:-}" ]; then
  simlog=$(mktemp)
  simerr=$(mktemp)
  # The simulated unit keeps its configuration in unitsim.cfg between runs; the first run
  # starts it with the sample configuration.
  unit_cfg="$work/unitsim.cfg"
  [ -f "$unit_cfg" ] || cp "$prefix/share/kova/demo_unit.cfg" "$unit_cfg"
  # A few recorded messages, so that the voice form has something to play at once.
  "$prefix/bin/kova-unitsim" --type M8420 --firmware 3.10 --options 0x03FF \
      --load "$unit_cfg" --save "$unit_cfg" --message 1=8 --message 5=12 \
      ${KOVA_SIM_ARGS:-} >"$simlog" 2>"$simerr" &
  sim_pid=$!
  # Its first line is the device of its pseudo-terminal; a simulator that ended, or said
  # anything else, could not start, and the screen would cover why.
  for _ in $(seq 50); do
    [ -s "$simlog" ] && break
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.1
  done
  KOVA_COM1=$(head -n 1 "$simlog")
  case $KOVA_COM1 in
    /dev/*) ;;
    *)
      cat "$simerr" >&2
      kill -0 "$sim_pid" 2>/dev/null && echo "run.sh: the unit simulator gave no device" >&2
      echo "run.sh: the unit simulator could not start; KOVA was not started" >&2
      exit 1
      ;;
  esac
  export KOVA_COM1
  echo "Unit simulator on $KOVA_COM1"
fi
"$prefix/bin/kova" "$@"

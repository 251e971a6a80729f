#!/usr/bin/env bash
# End to end: kova at 80x25 prints to LPT1 pointed at a file: the configuration report
# (the settings text and a form feed, no m8420.tmp left) and a named file (unchanged);
# then, with LPT1 a FIFO that nobody reads, Esc cancels the stuck job with PRINT CANCEL.
# Usage: print_report.sh BUILD_DIR
set -euo pipefail

build=$(cd "${1:?build dir}" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
kova="$build/kova"
[ -x "$kova" ] || { echo "no kova program in $build"; exit 1; }
[ -f "$build/kova.hlp" ] || { echo "no kova.hlp in $build"; exit 1; }
command -v tmux >/dev/null || { echo "tmux missing"; exit 1; }

work=$(mktemp -d /tmp/kova-e2e-print-XXXXXX)
session="kova-print-$$"
cleanup() {
    tmux kill-session -t "$session" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

cp "$build/kova.hlp" "$work/"
cp "$src/tests/files/fixtures/rich_3x.cfg" "$work/rich.cfg"
mkdir -m 700 "$work/run"

screen_text() { tmux capture-pane -t "$session" -p; }
# Waits (at most 10 s) until the screen shows the text.
wait_for() {
    for _ in $(seq 100); do
        if screen_text | grep -qF -- "$1"; then return 0; fi
        sleep 0.1
    done
    echo "timed out waiting for: $1"
    screen_text
    exit 1
}
keys() { tmux send-keys -t "$session" "$@"; sleep 0.15; }
fail() { echo "FAIL: $*"; exit 1; }
# Runs kova in the session; extra shell text goes before the program (redirections).
start_kova() {
    tmux new-session -d -s "$session" -x 80 -y 25 \
        "cd '$work' && export XDG_RUNTIME_DIR='$work/run' KOVA_LPT1='$1' TERM=xterm-256color $2 && exec '$kova'"
    wait_for "Olvane Hardware Configuration Program"
}
exit_kova() {
    keys f; wait_for "<Exit Program>"
    keys x
    for _ in $(seq 50); do tmux has-session -t "$session" 2>/dev/null || return 0; sleep 0.1; done
    fail "kova did not exit"
}
open_print_dialog() {
    keys f; wait_for "<Print>"
    keys p; wait_for "PRINT DATA"
}

# --- 1. Print Current Settings to a file ---
start_kova "$work/lpt1.out" ""
keys f; wait_for "<Open File>"
keys o; wait_for "FILE NAME"
keys -l "rich.cfg"; keys Enter
wait_for "DONE"
keys f; wait_for "<Save File>"
keys s; wait_for "FILE NAME"
keys -l "saved.cfg"; keys Enter
for _ in $(seq 50); do [ -s "$work/saved.cfg" ] && break; sleep 0.1; done
keys Escape

open_print_dialog
keys Enter
wait_for "PRINT DONE"
{ cat "$work/saved.cfg"; printf '\f'; } > "$work/expected.out"
cmp "$work/expected.out" "$work/lpt1.out" || fail "report differs from the settings text and a form feed"
[ ! -e "$work/m8420.tmp" ] || fail "m8420.tmp left behind"

# --- 2. A named file prints unchanged ---
open_print_dialog
keys Tab; keys -l "rich.cfg"; keys Tab; keys Enter
wait_for "PRINT DONE"
{ cat "$work/expected.out" "$src/tests/files/fixtures/rich_3x.cfg"; printf '\f'; } > "$work/expected2.out"
cmp "$work/expected2.out" "$work/lpt1.out" || fail "named file not printed as it is"
cmp "$src/tests/files/fixtures/rich_3x.cfg" "$work/rich.cfg" || fail "named file changed"
exit_kova
[ -z "$(ls -A "$work/run/kova")" ] || fail "spooler files left after exit: $(ls "$work/run/kova")"

# --- 3. A FIFO held open but never read: the job sticks, Esc cancels it ---
mkfifo "$work/fifo"
head -c 400000 /dev/zero | tr '\0' 'x' > "$work/big.txt"
# kova inherits the FIFO open for reading and writing, so it opens without a reader
# but fills up after the pipe's buffer.
start_kova "$work/fifo" "&& exec 3<>'$work/fifo'"
open_print_dialog
keys Tab; keys -l "big.txt"; keys Tab; keys Enter
wait_for "Press <ESC> to cancel print job..."
sleep 0.5
screen_text | grep -qF "PRINT DONE" && fail "a full FIFO cannot have finished"
keys Escape
wait_for "PRINT CANCEL"
[ -s "$work/big.txt" ] || fail "named file removed"
exit_kova
[ -z "$(ls -A "$work/run/kova")" ] || fail "spooler files left after cancel and exit"
echo "print_report: ok"

#!/usr/bin/env bash
# End to end: kova at 80x25 prints to LPT1 pointed at a file: the configuration report
# (the settings text and a form feed, no m8420.tmp left) and a named file (unchanged);
# then, with LPT1 a FIFO that nobody reads, Esc cancels the stuck job with PRINT CANCEL.
# Usage: print_report.sh BUILD_DIR
. "$(dirname "$0")/lib/common.bash"
e2e_init print "$@"

cp "$build/kova.hlp" "$work/"
cp "$src/tests/files/fixtures/rich_3x.cfg" "$work/rich.cfg"
mkdir -m 700 "$work/run"

# Runs kova in the session; extra shell text goes before the program (redirections).
start_kova() {
    start_session "cd '$work' && export XDG_RUNTIME_DIR='$work/run' KOVA_LPT1='$1' TERM=xterm-256color $2 && exec '$kova'"
    wait_for "Olvane Hardware Configuration Program"
}
exit_kova() {
    keys f; wait_for "<Exit Program>"
    keys x
    wait_session_end || fail "kova did not exit"
}
open_print_dialog() {
    keys f; wait_for "<Print>"
    keys p; wait_for "PRINT DATA"
}

# --- 1. Print Current Settings to a file ---
start_kova "$work/lpt1.out" ""
open_settings "rich.cfg"
keys f; wait_for "<Save File>"
save_settings "saved.cfg"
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

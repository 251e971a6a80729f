#!/usr/bin/env bash
# End to end: kova at 80x25 prints to LPT1 pointed at a file: the configuration report
# (the settings text and a form feed, no m8420.tmp left) and a named file (unchanged);
# then, with LPT1 a FIFO that nobody reads, Esc cancels the stuck job with PRINT CANCEL;
# with a slow print command, Esc stops feeding it within a second and its job ends on a
# form feed, a SIGTERM to kova ends the command too, and a kova killed mid-job leaves the
# job to the next kova with the same LPT1, which prints it whole with its form feed in the
# background; a kova with another LPT1 between them names the job and prints none of it.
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
# --- 4. A slow print command: Esc stops feeding it at once, the form feed still comes ---
cat >"$work/slow.sh" <<'SCRIPT'
#!/bin/sh
# Takes a line at a time, slowly, as a printer on a slow line would; then lingers for $2
# seconds, as a print system busy with the job would.
while IFS= read -r line; do printf '%s\n' "$line" >>"$1"; sleep 0.01; done
printf '%s' "$line" >>"$1"
sleep "${2:-0}"
SCRIPT
chmod 755 "$work/slow.sh"
size() { wc -c <"$1" 2>/dev/null || echo 0; }
wait_for_output() {
    for _ in $(seq 100); do [ "$(size "$1")" -gt 2000 ] && return 0; sleep 0.1; done
    fail "the print command got nothing"
}
# signal_kova SIGNAL: to the program of this script's own session (named exactly), never
# another one.
signal_kova() {
    local pid
    pid=$(tmux display -p -t "=$session:" '#{pane_pid}')
    [ -n "$pid" ] || fail "no kova in session $session"
    kill "-$1" "$pid"
}
print_slowly() {
    rm -f "$work/slow.out"
    start_kova "|$work/slow.sh $work/slow.out ${1:-0}" ""
    open_settings "rich.cfg"
    keys Escape
    open_print_dialog
    keys Enter
    wait_for_output "$work/slow.out"
}
print_slowly
keys Escape
wait_for "PRINT CANCEL"
sleep 1
first=$(size "$work/slow.out")
sleep 1
[ "$(size "$work/slow.out")" -eq "$first" ] || fail "the command was still fed a second after Esc"
[ "$first" -lt "$(size "$work/saved.cfg")" ] || fail "the whole report went to the command"
[ "$(tail -c 1 "$work/slow.out" | od -An -c | tr -d ' ')" = '\f' ] || fail "no form feed after the cancel"
exit_kova

# --- 5. kova stopped by SIGTERM while printing: its print command ends with it ---
print_slowly 30
signal_kova TERM
wait_session_end || fail "kova did not end on SIGTERM"
# The script itself (a tmux server started for one of these sessions names it too).
if pgrep -f "^/bin/sh $work/slow.sh" >/dev/null; then fail "the print command runs on after kova"; fi
[ -z "$(ls -A "$work/run/kova")" ] || fail "spooler files left after SIGTERM: $(ls "$work/run/kova")"

# --- 6. kova killed mid-job: the job prints only where it was queued for ---
# A named file of 300 lines: the slow command needs seconds for it, the background
# printing of the next kova not too many.
for i in $(seq 300); do printf 'line %03d %090d\n' "$i" 0; done >"$work/lines.txt"
rm -f "$work/slow.out"
start_kova "|$work/slow.sh $work/slow.out" ""
open_print_dialog
keys Tab; keys -l "lines.txt"; keys Tab; keys Enter
wait_for_output "$work/slow.out"
signal_kova KILL
wait_session_end || fail "kova did not die"
[ -s "$work/run/kova/PRMAN0.TMP" ] || fail "the killed kova's job record is gone"
# A next kova whose LPT1 is a file: the job is named at start-up, not printed, and kept.
start_kova "$work/other.out" ""
wait_for "a print job of an earlier KOVA waits"
wait_for "for LPT1 (...${work: -13}/slow.out)"
keys Enter
sleep 2
[ ! -s "$work/other.out" ] || fail "the earlier kova's job went to another LPT1"
exit_kova
[ -s "$work/run/kova/HELD0.TMP" ] || fail "the waiting job was not kept past the exit"
# The same LPT1 again: the job is printed whole, with its form feed, and said so.
rm -f "$work/slow.out"
start_kova "|$work/slow.sh $work/slow.out" ""
wait_for "PRINT RESUMED"
{ cat "$work/lines.txt"; printf '\f'; } >"$work/expected6.out"
for _ in $(seq 300); do cmp -s "$work/expected6.out" "$work/slow.out" && break; sleep 0.1; done
cmp "$work/expected6.out" "$work/slow.out" || fail "the job left by the killed kova was not printed whole with its form feed"
wait_for "PRINT DONE"
screen_text | grep -qF "a print job of an earlier KOVA" && fail "a job printed here was named as waiting"
exit_kova
[ -z "$(ls -A "$work/run/kova")" ] || fail "spooler files left after the resumed job: $(ls "$work/run/kova")"
echo "print_report: ok"

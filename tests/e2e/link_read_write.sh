#!/usr/bin/env bash
# End to end: kova at 80x25 in tmux, its COM1 on kova-unitsim's pseudo-terminal. Reads the
# unit from the File menu, saves the result and compares it with the unit's own save, then
# writes everything back and checks the transfer log; finally a unit that stops answering
# half way shows FAIL and keeps its log.
# Usage: link_read_write.sh BUILD_DIR
. "$(dirname "$0")/lib/common.bash"
e2e_init link "$@"
[ -x "$build/kova-unitsim" ] || { echo "no kova-unitsim in $build"; exit 1; }

mkdir -p "$work/run"
cp "$build/kova.hlp" "$work/run/"
start_sim "$build/kova-unitsim" --load "$src/tests/files/fixtures/rich_3x.cfg" --save "$work/unit.cfg"
tmux new-session -d -s "$session" -x 80 -y 25 \
    "cd '$work/run' && KOVA_COM1='$device' TERM=xterm-256color '$build/kova'; echo \"KOVA EXIT \$?\"; sleep 60"
wait_for "COM PORT: COM1"

# Read from Unit: connection (a few seconds of probes and pauses), then every row.
keys f; wait_for "<Read from Unit>"
keys r
wait_for "STATUS  : DONE" 300
wait_for "DEVICE : M8420"
[ ! -e "$work/run/changes.dat" ] || fail "journal left after a read"
head -n 1 "$work/run/transfer.log" | grep -qF "MODEL 8420 <--> KOVA DATA TRANSFER LOG" ||
    fail "transfer.log has no header"
grep -q "LOG ERROR" "$work/run/transfer.log" && fail "log error lines after a clean read"

# Save what was read and compare it with the unit's own save at its sign-off.
keys s; wait_for "SAVE SETTINGS TO DISK"
keys -l "read.cfg"; keys Enter
for _ in $(seq 50); do [ -s "$work/run/read.cfg" ] && break; sleep 0.1; done
wait_for "STATUS  : DONE"
cmp -s "$work/unit.cfg" "$work/run/read.cfg" || {
    diff "$work/unit.cfg" "$work/run/read.cfg" | head -20
    fail "the file read from the unit differs from the unit's own configuration"
}

# Write ALL Settings back: DONE, and the log starts afresh.
keys w; wait_for "WRITE SETTINGS TO UNIT"
keys Enter
wait_for "STATUS  : DONE" 300
grep -c "DATA TRANSFER LOG" "$work/run/transfer.log" | grep -qx 1 || fail "log not started afresh"
grep -q "CANCELLED" "$work/run/transfer.log" && fail "cancel line after a clean write"
# The unit saves at the sign-off: it holds what was read, its RS232 speed included.
for _ in $(seq 50); do cmp -s "$work/unit.cfg" "$work/run/read.cfg" && break; sleep 0.1; done
cmp -s "$work/unit.cfg" "$work/run/read.cfg" || {
    diff "$work/unit.cfg" "$work/run/read.cfg" | head -20
    fail "writing back what was read changed the unit"
}

# A unit that goes silent half way: FAIL, the error dialog, the log kept.
keys Escape; keys Escape
stop_sim
start_sim "$build/kova-unitsim" --firmware 3.10 --stop-after 150
tmux kill-session -t "$session" 2>/dev/null || true
tmux new-session -d -s "$session" -x 80 -y 25 \
    "cd '$work/run' && KOVA_COM1='$device' TERM=xterm-256color '$build/kova'; echo \"KOVA EXIT \$?\"; sleep 60"
wait_for "COM PORT: COM1"
keys f; wait_for "<Read from Unit>"
keys r
wait_for "ERROR READING UNIT" 400
keys Enter
wait_for "STATUS  : FAIL" 100
grep -q "HOLIDAYS:" "$work/run/transfer.log" || fail "entries before the failure not logged"
# The identity read journalled the new version, so the exit asks about saving: NO.
keys f; wait_for "<Exit Program>"
keys x
wait_for "SAVE CHANGES BEFORE EXIT?"
keys n; keys Enter
wait_for "KOVA EXIT 0"
echo "link_read_write: ok"

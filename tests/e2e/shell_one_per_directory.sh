#!/usr/bin/env bash
# End to end: one KOVA per working directory. KOVA A, started by scripts/start_kova.sh in
# ~/kova-work against its simulator, reads the unit and SAVEs an edited site name; a second
# kova started in that directory is refused with the directory and A's process and status 1,
# and A's journal stays whole; a second start_kova.sh takes ~/kova-work-2 with a simulator of
# its own; A's CHANGES Only then sends the edit to its unit. A simulator that cannot start
# stops start_kova.sh with its error before any screen.
# Usage: shell_one_per_directory.sh BUILD_DIR
. "$(dirname "$0")/lib/common.bash"
e2e_init onedir "$@"
command -v flock >/dev/null || { echo "SKIP: no flock (util-linux)"; exit 77; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
home="$work/home"
mkdir -p "$home"
second="$session-b"
e2e_at_exit "tmux kill-session -t '$second'"
start="HOME='$home' TERM=xterm-256color '$src/scripts/start_kova.sh' '$work/prefix'"
start_session "$start; echo \"KOVA EXIT \$?\"; sleep 60"
wait_for "COM PORT: COM1"
a_pid=$(head -n 1 "$home/kova-work/kova.lock")
[ -n "$a_pid" ] && kill -0 "$a_pid" || fail "kova.lock names no running process: '$a_pid'"

# A: Read from Unit, then the site name edited and SAVEd: the journal holds 119:01:01.
keys f; wait_for "<Read from Unit>"
keys r
wait_for "STATUS  : DONE" 300
keys Escape
save_site_name "LAKE SIDE"
grep -qx "119:01:01" "$home/kova-work/changes.dat" || fail "the edit is not journalled"
cp "$home/kova-work/changes.dat" "$work/journal.before"

# B in the same directory: refused before its screen, naming the directory and A.
set +e
(cd "$home/kova-work" && TERM=xterm-256color "$work/prefix/bin/kova" </dev/null >"$work/b.out" 2>&1)
b_status=$?
set -e
[ "$b_status" = 1 ] || fail "second KOVA ended with status $b_status: $(cat "$work/b.out")"
grep -qF "KOVA is already running in $home/kova-work (process $a_pid)" "$work/b.out" ||
    fail "second KOVA said: $(cat "$work/b.out")"
cmp -s "$work/journal.before" "$home/kova-work/changes.dat" || fail "the second KOVA touched A's journal"

# A second start_kova.sh works in kova-work-2, with its own simulated unit.
tmux new-session -d -s "$second" -x 80 -y 25 "$start; echo \"KOVA EXIT \$?\"; sleep 60"
for _ in $(seq 100); do tmux capture-pane -t "$second" -p | grep -qF "COM PORT: COM1" && break; sleep 0.1; done
tmux capture-pane -t "$second" -p | grep -qF "COM PORT: COM1" || fail "the second start_kova.sh did not start KOVA"
[ -s "$home/kova-work-2/unitsim.cfg" ] || fail "kova-work-2 has no simulated unit of its own"
[ -n "$(head -n 1 "$home/kova-work-2/kova.lock")" ] || fail "the second KOVA holds no lock in kova-work-2"
tmux send-keys -t "$second" f; sleep 0.3; tmux send-keys -t "$second" x
for _ in $(seq 50); do tmux capture-pane -t "$second" -p | grep -qF "KOVA EXIT 0" && break; sleep 0.1; done
# What start_kova.sh said before the screen is there again once the screen is gone.
second_text=$(tmux capture-pane -t "$second" -p -J)
grep -qF "KOVA EXIT 0" <<<"$second_text" || fail "the second KOVA did not end with 0: $second_text"
grep -qF "$home/kova-work is in use by another KOVA (process $a_pid); trying $home/kova-work-2" \
    <<<"$second_text" || fail "second start_kova.sh said: $second_text"
cmp -s "$work/journal.before" "$home/kova-work/changes.dat" || fail "the second KOVA's exit touched A's journal"

# A: Write to Unit, CHANGES Only sends the edit; the unit saves it at the sign-off.
keys f; wait_for "<Write to Unit>"
keys w; wait_for "WRITE SETTINGS TO UNIT"
keys o Enter
wait_for "STATUS  : DONE" 300
[ ! -e "$home/kova-work/changes.dat" ] || fail "journal left after a successful write"
for _ in $(seq 50); do grep -q "LAKE SIDE" "$home/kova-work/unitsim.cfg" && break; sleep 0.1; done
grep -q "LAKE SIDE" "$home/kova-work/unitsim.cfg" || fail "CHANGES Only did not send the site name"
keys Escape
keys f; wait_for "<Exit Program>"
keys x
wait_for "SAVE CHANGES BEFORE EXIT?"
keys n; keys Enter
wait_for "KOVA EXIT 0"
[ ! -e "$home/kova-work/kova.lock" ] || fail "kova.lock left after a normal end"

# A simulator that cannot start: its error, status 1, and no KOVA.
set +e
HOME="$home" KOVA_SIM_ARGS="--load $work/missing.cfg" "$src/scripts/start_kova.sh" "$work/prefix" \
    </dev/null >"$work/bad.out" 2>&1
bad_status=$?
set -e
[ "$bad_status" = 1 ] || fail "start_kova.sh with a failing simulator ended with $bad_status"
grep -qF "kova-unitsim: cannot read settings file $work/missing.cfg" "$work/bad.out" ||
    fail "the simulator's error is not shown: $(cat "$work/bad.out")"
grep -qF "KOVA was not started" "$work/bad.out" || fail "start_kova.sh said: $(cat "$work/bad.out")"
grep -q "Unable to initialize" "$work/bad.out" && fail "KOVA was started after the simulator failed"
echo "shell_one_per_directory: ok"

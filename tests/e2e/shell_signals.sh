#!/usr/bin/env bash
# End to end: a stop signal ends kova through its clean-up and then by the signal itself:
# exit status 128 + its number, the change journal removed, the terminal restored, no core
# left. In a menu (SIGTERM, SIGINT, SIGQUIT, SIGHUP); during a transfer (SIGINT), the cancel
# line naming it in transfer.log; while the unit records a voice message (SIGTERM). After a
# signal the unit is no longer driven.
# Usage: shell_signals.sh BUILD_DIR
. "$(dirname "$0")/lib/common.bash"
e2e_init signals "$@"
[ -x "$build/kova-unitsim" ] || { echo "no kova-unitsim in $build"; exit 1; }
cp "$build/kova.hlp" "$src/examples/demo_unit.cfg" "$work/"
device=""

# start_kova: kova in $work on COM1 (the simulator when one runs); the pane's shell reports
# the exit status and the terminal modes afterwards.
start_kova() {
    local port=""
    [ -z "$device" ] || port="KOVA_COM1='$device' "
    tmux kill-session -t "$session" 2>/dev/null || true
    rm -f "$work/transfer.log"
    echo "* journal" >"$work/changes.dat"
    start_session "cd '$work' && ${port}TERM=xterm-256color '$kova'; echo \"KOVA EXIT \$?\"; stty -a | tr ' ;' '\n\n' | grep -x -e icanon -e -icanon -e echo -e -echo | tr '\n' ' '; echo; sleep 60"
    wait_for "COM PORT: COM1"
}

# stop_kova SIG: sends the signal to kova and checks how it ended (within TENTHS, 10 s
# unless told).
stop_kova() {
    local sig=$1 pane pid
    pane=$(tmux display -p -t "$session" '#{pane_pid}')
    pid=$(cat /proc/"$pane"/task/*/children | tr ' ' '\n' | grep -v '^$' | head -1)
    [ "$(cat /proc/"$pid"/comm)" = kova ] || fail "kova process not found"
    kill -s "$sig" "$pid"
    wait_for "KOVA EXIT $((128 + $(kill -l "$sig")))" "${2:-100}"
    wait_for "icanon echo"
    [ ! -e "$work/changes.dat" ] || fail "journal left after SIG$sig"
    ! ls "$work" | grep -q '^core' || fail "core left after SIG$sig"
}

# The unit heard nothing more after kova ended.
unit_left_alone() {
    local heard
    heard=$(grep -c . "$work/sim.err" || true)
    sleep 0.5
    [ "$(grep -c . "$work/sim.err" || true)" = "$heard" ] || fail "the unit was still driven after $1"
}

for sig in TERM INT QUIT HUP; do
    start_kova
    keys f
    wait_for "<Exit Program>"
    stop_kova "$sig"
done

# SIGINT during a transfer from a slow unit (each character 15 ms): the transfer is
# cancelled without waiting for the rows still to come.
start_sim "$build/kova-unitsim" --load "$src/tests/files/fixtures/rich_3x.cfg" --char-delay-us 15000 --verbose
start_kova
keys f; wait_for "<Read from Unit>"
keys r
wait_for "STATUS  : READING UNIT" 300
stop_kova INT 30
tail -n 1 "$work/transfer.log" | tr -d '\r' | grep -qx '\*\*\* DATA TRANSFER CANCELLED BY SIGINT \*\*\*' ||
    fail "no cancel line naming SIGINT in transfer.log"
unit_left_alone SIGINT

# SIGTERM while the unit records a 12-second message: kova does not wait for the end of the
# recording.
start_sim "$build/kova-unitsim" --voice-memory 300 --message 5=12 --verbose
start_kova
open_settings "demo_unit.cfg"
keys Escape
open_voice_form
keys Enter; wait_for "<  1 >"
keys Down Down Down Down Enter
sleep 0.3
keys r Enter
wait_for "STATUS  : RECORD  12" 30
wait_for "STATUS  : RECORD  11" 30
stop_kova TERM 30
unit_left_alone "SIGTERM during a recording"
echo "shell_signals: ok"

#!/usr/bin/env bash
# End to end: a transfer against a slow unit ends promptly on SIGTERM, SIGHUP and SIGQUIT
# (the cancel line naming the signal in transfer.log, exit status 128 + the signal's number,
# the terminal restored, the unit no longer driven), and Esc cancels while the unit is
# silent instead of waiting for its time-outs.
# Usage: link_cancel.sh BUILD_DIR
. "$(dirname "$0")/lib/common.bash"
e2e_init cancel "$@"
[ -x "$build/kova-unitsim" ] || { echo "no kova-unitsim in $build"; exit 1; }

start_kova() {
    tmux kill-session -t "$session" 2>/dev/null || true
    rm -f "$work/run/transfer.log"
    start_session "cd '$work/run' && KOVA_COM1='$device' TERM=xterm-256color '$kova'; echo \"KOVA EXIT \$?\"; stty -a | tr ' ;' '\n\n' | grep -x -e icanon -e -icanon -e echo -e -echo | tr '\n' ' '; echo; sleep 60"
    wait_for "COM PORT: COM1"
}

kova_pid() {
    local pane
    pane=$(tmux display -p -t "$session" '#{pane_pid}')
    cat /proc/"$pane"/task/*/children | tr ' ' '\n' | grep -v '^$' | head -1
}

# ends_with_cancel_line [BY]: the log's last line is the cancel line, by the user or BY.
ends_with_cancel_line() {
    tail -n 1 "$work/run/transfer.log" | tr -d '\r' | grep -qx "\*\*\* DATA TRANSFER CANCELLED BY ${1:-USER} \*\*\*"
}

mkdir -p "$work/run"
cp "$build/kova.hlp" "$work/run/"

# A slow unit: each character 15 ms, so a reply takes a fair part of a second.
for sig in TERM HUP QUIT; do
    start_sim "$build/kova-unitsim" --load "$src/tests/files/fixtures/rich_3x.cfg" --char-delay-us 15000 --verbose
    start_kova
    keys f; wait_for "<Read from Unit>"
    keys r
    wait_for "STATUS  : READING UNIT" 300
    pid=$(kova_pid)
    [ "$(cat /proc/"$pid"/comm)" = kova ] || fail "kova process not found"
    kill -s "$sig" "$pid"
    # Within about a second: no time-out and no further row may hold it up.
    wait_for "KOVA EXIT $((128 + $(kill -l "$sig")))" 30
    wait_for "icanon echo" 20
    ends_with_cancel_line "SIG$sig" || fail "no cancel line naming SIG$sig in transfer.log"
    heard=$(grep -c . "$work/sim.err" || true)
    sleep 1
    [ "$(grep -c . "$work/sim.err" || true)" = "$heard" ] || fail "the unit was still driven after SIG$sig"
done

# A unit that goes silent: Esc cancels at once rather than after the time-outs.
start_sim "$build/kova-unitsim" --load "$src/tests/files/fixtures/rich_3x.cfg" --stop-after 40 --verbose
start_kova
keys f; wait_for "<Read from Unit>"
keys r
wait_for "STATUS  : READING UNIT" 300
# Past the 40th line the unit says nothing more; give the program a moment to be waiting.
for _ in $(seq 100); do
    [ "$(grep -c . "$work/sim.err" || true)" -ge 41 ] && break
    sleep 0.1
done
keys Escape
wait_for "DATA TRANSFER CANCELLED BY USER" 25
ends_with_cancel_line || fail "no cancel line in transfer.log after Esc"
keys Enter
wait_for "STATUS  : FAIL"
echo "link_cancel: ok"

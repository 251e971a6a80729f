#!/usr/bin/env bash
# End to end: SIGTERM, SIGINT and SIGQUIT while kova waits in a menu end the program through
# its clean-up and then by the signal itself: exit status 128 + its number, the change
# journal removed, the terminal restored, no core left.
# Usage: shell_signals.sh BUILD_DIR
. "$(dirname "$0")/lib/common.bash"
e2e_init signals "$@"
cp "$build/kova.hlp" "$work/"

for sig in TERM INT QUIT; do
    status=$((128 + $(kill -l "$sig")))
    echo "* journal" >"$work/changes.dat"
    tmux kill-session -t "$session" 2>/dev/null || true
    # The pane's shell reports the exit status and the terminal modes afterwards.
    start_session "cd '$work' && TERM=xterm-256color '$kova'; echo \"KOVA EXIT \$?\"; stty -a | tr ' ;' '\n\n' | grep -x -e icanon -e -icanon -e echo -e -echo | tr '\n' ' '; echo; sleep 60"
    wait_for "COM PORT: COM1"
    keys f
    wait_for "<Exit Program>"
    pane=$(tmux display -p -t "$session" '#{pane_pid}')
    kova_pid=$(cat /proc/"$pane"/task/*/children | tr ' ' '\n' | grep -v '^$' | head -1)
    [ "$(cat /proc/"$kova_pid"/comm)" = kova ] || fail "kova process not found"
    kill -s "$sig" "$kova_pid"
    wait_for "KOVA EXIT $status"
    wait_for "icanon echo"
    [ ! -e "$work/changes.dat" ] || fail "journal left after SIG$sig"
    ! ls "$work" | grep -q '^core' || fail "core left after SIG$sig"
done
echo "shell_signals: ok"

#!/usr/bin/env bash
# End to end: SIGTERM and SIGINT while kova waits in a menu end the program through
# its clean-up: exit status 0, the change journal removed, the terminal restored.
# Usage: shell_signals.sh BUILD_DIR
set -euo pipefail
export LC_ALL=C.UTF-8

build=$(cd "${1:?build dir}" && pwd)
[ -x "$build/kova" ] || { echo "no kova program in $build"; exit 1; }
[ -f "$build/kova.hlp" ] || { echo "no kova.hlp in $build"; exit 1; }
command -v tmux >/dev/null || { echo "tmux missing"; exit 1; }

work=$(mktemp -d /tmp/kova-e2e-signals-XXXXXX)
session="kova-signals-$$"
cleanup() {
    tmux kill-session -t "$session" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
cp "$build/kova.hlp" "$work/"

screen_text() { tmux capture-pane -t "$session" -p; }
wait_for() {
    for _ in $(seq 100); do
        if screen_text | grep -qF -- "$1"; then return 0; fi
        sleep 0.1
    done
    echo "FAIL: timed out waiting for: $1"
    screen_text
    exit 1
}

for sig in TERM INT; do
    echo "* journal" >"$work/changes.dat"
    tmux kill-session -t "$session" 2>/dev/null || true
    # The pane's shell reports the exit status and the terminal modes afterwards.
    tmux new-session -d -s "$session" -x 80 -y 25 \
        "cd '$work' && TERM=xterm-256color '$build/kova'; echo \"KOVA EXIT \$?\"; stty -a | tr ' ;' '\n\n' | grep -x -e icanon -e -icanon -e echo -e -echo | tr '\n' ' '; echo; sleep 60"
    wait_for "COM PORT: COM1"
    tmux send-keys -t "$session" f
    wait_for "<Exit Program>"
    pane=$(tmux display -p -t "$session" '#{pane_pid}')
    kova_pid=$(cat /proc/"$pane"/task/*/children | tr ' ' '\n' | grep -v '^$' | head -1)
    [ "$(cat /proc/"$kova_pid"/comm)" = kova ] || { echo "FAIL: kova process not found"; exit 1; }
    kill -s "$sig" "$kova_pid"
    wait_for "KOVA EXIT 0"
    wait_for "icanon echo"
    [ ! -e "$work/changes.dat" ] || { echo "FAIL: journal left after SIG$sig"; exit 1; }
done
echo "shell_signals: ok"

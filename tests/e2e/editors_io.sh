#!/usr/bin/env bash
# End to end: open a settings file in kova at 80x25, edit analog input 1 and digital
# point 1 in their editors, save, and compare with the file saved before the edits
# plus exactly the lines those edits change.
# Usage: editors_io.sh BUILD_DIR
set -euo pipefail

build=$(cd "${1:?build dir}" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
kova="$build/kova"
[ -x "$kova" ] || { echo "no kova program in $build"; exit 1; }
[ -f "$build/kova.hlp" ] || { echo "no kova.hlp in $build"; exit 1; }
command -v tmux >/dev/null || { echo "tmux missing"; exit 1; }

work=$(mktemp -d /tmp/kova-e2e-editors-XXXXXX)
session="kova-editors-$$"
cleanup() {
    tmux kill-session -t "$session" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

cp "$build/kova.hlp" "$work/"
cp "$src/tests/files/fixtures/rich_3x.cfg" "$work/rich.cfg"

tmux new-session -d -s "$session" -x 80 -y 25 "cd '$work' && TERM=xterm-256color exec '$kova'"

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
tabs() { for _ in $(seq "$1"); do keys Tab; done; }

wait_for "Olvane Hardware Configuration Program"

# Open the fixture, then save it unedited as the baseline.
keys f; wait_for "<Open File>"
keys o; wait_for "FILE NAME"
keys -l "rich.cfg"; keys Enter
wait_for "DONE"
keys s; wait_for "FILE NAME"
keys -l "base.cfg"; keys Enter
for _ in $(seq 50); do [ -s "$work/base.cfg" ] && break; sleep 0.1; done
keys Escape

# Analog input 1: name (field 2) and set point (field 12), then SAVE (field 28;
# Tab passes over the two message numbers).
keys e; wait_for "<Inputs / Outputs>"
keys i; wait_for "<Analog Inputs>"
keys a; wait_for "ANALOG INPUTS"
keys Enter; wait_for "Input Number:  1"
tabs 2; keys -l "WELL 1"
tabs 10; keys -l "60"
tabs 14; keys Enter
sleep 0.3
keys Escape

# Digital point 1: OUTPUT (field 10), delay 0.5 s (field 12), then SAVE (field 24).
keys d; wait_for "DIGITAL I/O"
keys Enter; wait_for "DIGITAL INPUT / OUTPUTS"
tabs 10; keys Space
tabs 2; keys -l "0.5"
tabs 10; keys Enter
sleep 0.3
keys Escape
keys Escape
keys Escape

keys f; wait_for "<Open File>"
keys s; wait_for "FILE NAME"
keys -l "edited.cfg"; keys Enter
for _ in $(seq 50); do [ -s "$work/edited.cfg" ] && break; sleep 0.1; done
sleep 0.5

# The expected file: the baseline with the four edited values.
expected="$work/expected.cfg"
# Lines end in CR LF; the CR is set aside while a line is matched.
awk '
    { cr = sub(/\r$/, "") }
    /^ANALOG INPUT:  1\./ { sub(/TANK LEVEL 1$/, "WELL 1"); in_analog = 1 }
    /^ANALOG INPUT:  2\./ { in_analog = 0 }
    in_analog && /^SET POINT:/ { sub(/[-0-9.]+ *$/, "60.000   ") }
    /^DIGITAL INPUT:  1\./ { in_digital = 1 }
    /^DIGITAL INPUT:  2\./ { in_digital = 0 }
    in_digital && /^IO MODE:/ { sub(/[0-9]+$/, "2") }
    in_digital && /^DIGITAL ALARM DELAY/ { sub(/[0-9]+$/, "5") }
    { printf "%s%s\n", $0, (cr ? "\r" : "") }
' "$work/base.cfg" > "$expected"

if ! diff -u "$expected" "$work/edited.cfg"; then
    echo "edited settings file differs from the expected one"
    exit 1
fi
# The edits really changed something.
if cmp -s "$work/base.cfg" "$work/edited.cfg"; then
    echo "the edits did not reach the saved file"
    exit 1
fi
# The journal holds the entries of both editors, in their order.
grep -v '^\*' "$work/changes.dat" | grep -v '^$' > "$work/journal.txt" || true
printf '%s\n' "244:01:01" "258:01:01" "221:01:01" "222:01:01" > "$work/journal.expected"
diff -u "$work/journal.expected" "$work/journal.txt"

keys Escape
keys f; wait_for "<Exit Program>"
keys x
for _ in $(seq 50); do tmux has-session -t "$session" 2>/dev/null || break; sleep 0.1; done
echo "editors_io: ok"

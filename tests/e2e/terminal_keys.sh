#!/usr/bin/env bash
# End to end in a real terminal: terminals kova cannot drive are refused with the reason,
# kova FILE starts with FILE open, Ctrl+Z suspends and fg redraws, a resize is followed
# without a key (keys typed meanwhile are kept), and Ctrl+C asks the exit questions.
# Usage: terminal_keys.sh BUILD_DIR
. "$(dirname "$0")/lib/common.bash"
e2e_init termkeys "$@"
cp "$build/kova.hlp" "$work/"
cp "$src/tests/files/fixtures/rich_3x.cfg" "$work/rich.cfg"

# Refused terminals: the start-up message on the terminal and status 1, the cause on
# standard error.
for term in dumb no-such-terminal ""; do
    tmux kill-session -t "$session" 2>/dev/null || true
    rm -f "$work/err"
    if [ -n "$term" ]; then setting="TERM=$term"; else setting="-u TERM"; fi
    start_session "cd '$work' && env $setting '$kova' 2>err; echo \"KOVA EXIT \$?\"; sleep 60"
    wait_for "KOVA EXIT 1"
    screen=$(screen_text)
    [ "$(head -n 1 <<<"$screen")" = "Unable to initialize the terminal." ] || fail "TERM '$term': no start-up message"
    grep -q "set TERM to" "$work/err" || fail "TERM '$term': no advice on stderr: $(cat "$work/err")"
    awk 'length > 79 { exit 1 }' "$work/err" || fail "TERM '$term': advice wider than the terminal: $(cat "$work/err")"
    case $term in
        dumb) grep -q "TERM=dumb: the terminal lacks cursor addressing" "$work/err" || fail "dumb: $(cat "$work/err")" ;;
        no-such-terminal) grep -q "TERM=no-such-terminal: the terminal type is not known" "$work/err" ||
            fail "unknown: $(cat "$work/err")" ;;
        "") grep -q "TERM is not set" "$work/err" || fail "unset: $(cat "$work/err")" ;;
    esac
done

# kova FILE; then Ctrl+Z and fg.
tmux kill-session -t "$session" 2>/dev/null || true
start_session "cd '$work' && TERM=xterm-256color bash --norc --noprofile"
keys -l "PS1='sh> '"; keys Enter
keys -l "'$kova' rich.cfg"; keys Enter
wait_for "STATUS  : DONE"
wait_for "DEVICE : M8420"
keys C-z
wait_for "Stopped"
screen=$(screen_text)
grep -q "Olvane" <<<"$screen" && fail "the screen was not given back on Ctrl+Z"
keys -l "fg"; keys Enter
wait_for "Olvane Hardware Configuration Program"
wait_for "STATUS  : DONE"

# A resize shows at once; a key typed while the terminal is too small is taken afterwards.
tmux resize-window -t "$session" -x 70 -y 20
wait_for "KOVA needs a terminal of 80 x 25; this one is 70 x 20." 30
keys f
tmux resize-window -t "$session" -x 80 -y 25
wait_for "<Open File>" 30
keys Escape

# A change pending, then Ctrl+C: the question of File > Exit; CANCEL stays, NO ends.
save_site_name "LAKE SIDE"
keys C-c
wait_for "SAVE CHANGES BEFORE EXIT?"
keys Escape
sleep 0.3
screen=$(screen_text)
grep -q "SAVE CHANGES BEFORE EXIT?" <<<"$screen" && fail "Esc did not close the exit question"
grep -q "Olvane" <<<"$screen" || fail "the program ended on Esc"
keys 'C-\'
wait_for "SAVE CHANGES BEFORE EXIT?"
keys n; keys Enter
sleep 0.5
keys -l 'echo "KOVA EXIT $?"'; keys Enter   # the status of fg is kova's
wait_for "KOVA EXIT 0"
# NO_COLOR: the monochrome drawing (attributes, no colours); without it, colours.
for no_colour in 1 ""; do
    tmux kill-session -t "$session" 2>/dev/null || true
    start_session "cd '$work' && NO_COLOR='$no_colour' TERM=xterm-256color exec '$kova'"
    wait_for "COM PORT: COM1"
    colours=$(tmux capture-pane -t "$session" -p -e | grep -cE $'\e\\[(3[0-7]|4[0-7]|9[0-7]|10[0-7]|[34]8;)' || true)
    if [ -n "$no_colour" ]; then
        [ "$colours" = 0 ] || fail "NO_COLOR: $colours lines drawn in colour"
    else
        [ "$colours" -gt 0 ] || fail "without NO_COLOR nothing is drawn in colour"
    fi
done
echo "terminal_keys: ok"

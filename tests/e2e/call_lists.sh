#!/usr/bin/env bash
# End to end: kova at 80x25 in tmux, its COM1 on kova-unitsim's pseudo-terminal. Opens a
# settings file, sets up a PHONE call (call 8) and a POCSAG call (call 9) in call list 3
# through the call list, call and setup forms (each checked in its place), leaves the call
# list form with CANCEL, saves the file, writes CHANGES Only to the unit and checks that
# the saved file and the unit's own saved configuration hold both calls.
# Usage: call_lists.sh BUILD_DIR
. "$(dirname "$0")/lib/common.bash"
e2e_init calls "$@"
[ -x "$build/kova-unitsim" ] || { echo "no kova-unitsim in $build"; exit 1; }

cp "$build/kova.hlp" "$work/"
cp "$src/tests/files/fixtures/rich_3x.cfg" "$work/rich.cfg"
start_sim "$build/kova-unitsim" --load "$work/rich.cfg" --save "$work/unit.cfg"

start_session "cd '$work' && KOVA_COM1='$device' TERM=xterm-256color exec '$kova'"
wait_for "COM PORT: COM1"
open_settings "rich.cfg"
keys Escape

# Call list 3: the form in its place (interior at column 20, row 5).
keys e; wait_for "<Call Lists>"
keys c; wait_for "CALL LISTS"
keys Down Down Enter; wait_for "Call List Number:  3"
screen=$(screen_text)
expect_at 21 6 " Call List Number:  3"
expect_at 44 6 " <NEXT LIST> "
expect_at 41 7 "LIST 3 NIGHT"
expect_at 41 15 "( )Su  (√)Mo"
expect_at 41 17 "07:30"
expect_at 67 17 "17:02"
expect_at 21 18 " <Edit List> "

# Its calls; call 8 (a NONE call) becomes a PHONE call.
keys e Enter; wait_for "CALLEE 215"
tabs 7; keys Enter; wait_for "Call Number:  8"
screen=$(screen_text)
expect_at 20 6 "     Call Number:  8"
expect_at 39 9 "(√)NONE"
expect_at 24 15 " <Edit Call> "
tabs 2; keys -l "ON CALL PHONE"
keys Tab; keys h Space
keys e Enter; wait_for "PHONE CALL SETUP"
screen=$(screen_text)
expect_at 23 12 "      Call Number:  8"
expect_at 23 13 "        Call Name:  ON CALL PHONE"
expect_at 23 15 "      Voice Plays:  0"
expect_at 23 17 "     Phone Number:"
keys -l "2"
keys Tab Space                 # siren ENABLED
tabs 2; keys -l "5551234"
keys Tab Enter                 # SAVE of the setup form
wait_for "Accept type and edit call"
# NEXT CALL: "Save changes?" YES, and on to call 9, which becomes a POCSAG call.
keys n Enter; wait_for "Save changes?"
keys y Enter; wait_for "Call Number:  9"
keys g Space
keys e Enter; wait_for "POCSAG PAGE CALL SETUP"
screen=$(screen_text)
expect_at 23 15 "POCSAG Pager Code:"
keys -l "0000008"
keys Tab; keys -l "3"
keys Tab Enter; wait_for "INVALID POCSAG ADDRESS"
keys Enter
keys BTab BTab; keys -l "1234567"
keys Tab Tab Enter
wait_for "Accept type and edit call"
keys a Enter; wait_for "CALLEE 215"
screen=$(screen_text)
expect_at 41 13 "< 8. ON CALL PHONE>"
expect_at 41 14 "< 9. CALLEE 209>"
# The calls stay stored when the call list form is left with CANCEL.
keys Escape; wait_for "Call List Number:  3"
keys c Enter
keys Escape; keys Escape

# Save File, then Write to Unit, CHANGES Only.
keys f; wait_for "<Open File>"
save_settings "calls.cfg"
wait_for "STATUS  : DONE"
keys w; wait_for "WRITE SETTINGS TO UNIT"
keys o Enter
wait_for "STATUS  : DONE" 300
[ ! -e "$work/changes.dat" ] || fail "journal left after a successful write"

# The calls 8 and 9 of list 3 as a settings file holds them (its lines end in CR LF).
calls_of_list3() {
    awk '{ sub(/\r$/, "") }
         /^CALL LIST NAME: / { list = $4 + 0 }
         list == 3 && /^CALL NAME:  [89]\./ { on = 1 }
         on && /^$/ { on = 0 }
         on' "$1"
}
expected=$(cat <<'EOF'
CALL NAME:  8.                                    ON CALL PHONE
CALL TYPE:                                        1
VOICE PLAYS:                                      2
SIREN (1=ON 0=OFF):                               1
PHONE NUMBER:                                     5551234
CALL NAME:  9.                                    CALLEE 209
CALL TYPE:                                        7
POCSAG PAGER CAPCODE:                             1234567
POCSAG PAGER FUNCTION CODE:                       3
EOF
)
[ "$(calls_of_list3 "$work/calls.cfg")" = "$expected" ] || {
    calls_of_list3 "$work/calls.cfg"
    fail "the saved file does not hold the two calls"
}
# The unit saves its configuration at the sign-off of the write.
for _ in $(seq 50); do
    [ "$(calls_of_list3 "$work/unit.cfg" 2>/dev/null)" = "$expected" ] && break
    sleep 0.1
done
[ "$(calls_of_list3 "$work/unit.cfg")" = "$expected" ] || {
    calls_of_list3 "$work/unit.cfg"
    fail "the unit does not hold the two calls"
}
grep -q "LOG ERROR" "$work/transfer.log" && fail "log error lines after the write"
echo "call_lists: ok"

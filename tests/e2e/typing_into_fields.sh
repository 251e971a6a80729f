#!/usr/bin/env bash
# End to end: kova at 80x25 in tmux, typed into as a technician types. In the radio,
# phone, TAP paging and call list forms: full fields that show every character they hold
# with the cursor on their last position and take no key more, tenths typed as tenths, refused values retyped
# from scratch, and letters that move to a button from fields of digits, times and phone
# numbers. Checks the screen while typing, then the saved file and the journal.
# Usage: typing_into_fields.sh BUILD_DIR
. "$(dirname "$0")/lib/common.bash"
e2e_init typing "$@"

# cursor_on TEXT OFFSET: the cursor stands OFFSET columns into TEXT on the screen.
cursor_on() {
    local pos line text prefix col
    screen=$(screen_text)
    pos=$(tmux display-message -p -t "$session" '#{cursor_x} #{cursor_y}')
    line=$(printf '%s\n' "$screen" | grep -nF -- "$1" | head -n 1 | cut -d: -f1)
    [ -n "$line" ] || fail "not on the screen: $1"
    text=$(printf '%s\n' "$screen" | sed -n "${line}p")
    prefix=${text%%"$1"*}
    col=${#prefix}   # characters, not bytes (the borders are several bytes each)
    [ "$pos" = "$((col + $2)) $((line - 1))" ] || fail "cursor at $pos, expected $2 into '$1' at ($col,$((line - 1)))"
}

# refused TEXT: the move just asked for was refused, the field still shows TEXT.
refused() {
    wait_for "Invalid Entry"
    wait_for "$1"
}

start_with_settings rich_3x.cfg rich.cfg

# Radio settings: Radio ID (tone digits, 4 positions), Key Delay and Channel Busy Delay
# ("##.#", 0.0 to 25.5).
keys e; wait_for "<Radio>"
keys r; wait_for "RADIO SETTINGS"
keys -l "12345"
wait_for "Radio ID:  1234 "
cursor_on "Radio ID:  1234" 14
tabs 5; keys -l "256"
wait_for "Key Delay:  25.6 seconds"
cursor_on "Key Delay:  25.6" 15
keys Tab; refused "Key Delay:  25.6 seconds"
keys -l "123"
wait_for "Key Delay:  12.3 seconds"
# A digit with no room is refused, and so is the field left after it: 1000 is not 10.0.
tabs 3; keys -l "1000"
wait_for "Channel Busy Delay:  10.0 seconds"
keys Tab; refused "Channel Busy Delay:  10.0 seconds"
keys -l "2."
wait_for "Channel Busy Delay:   2.0 seconds"
# S from a number field is SAVE's hot key.
keys s; wait_for "Save current changes"
keys Enter; sleep 0.3

# Phone settings, first its TAP paging form: a password of all six positions, and SAVE
# by its letter from a phone number field.
keys p; wait_for "PHONE SETTINGS"
tabs 6; keys Enter; wait_for "TAP PAGING PARAMETERS"
tabs 5; keys -l "secret"
wait_for "Password:  secret "
cursor_on "Password:  secret" 16
keys BTab; keys s; wait_for "Save current changes"
keys Enter; wait_for "PHONE SETTINGS"
# Back on <TAP Paging>: Pause Time and Rings before Answer (2 positions, 1 to 20).
keys BTab BTab; keys -l "25"
wait_for "Pause Time:  25 seconds"
cursor_on "Pause Time:  25" 14
keys s; refused "Pause Time:  25 seconds"
keys -l "7"
wait_for "Pause Time:  7  seconds"
keys Tab; keys -l "259"
wait_for "Rings before Answer:  25 "
keys Tab; refused "Rings before Answer:  25 "
keys Home; keys -l "12"
wait_for "Rings before Answer:  12 "
keys s; wait_for "Save current changes"
keys Enter; sleep 0.3

# Call list 1: a name of all sixteen positions and one more, Repeats (2 positions, 0 to
# 15) and Disabled Time.
keys c; wait_for "CALL LISTS"
keys Enter; wait_for "CALL LIST SETUP"
tabs 2; keys -l "ABCDEFGHIJKLMNOPQ"
wait_for "Call List Name:  ABCDEFGHIJKLMNOP "
cursor_on "Call List Name:  ABCDEFGHIJKLMNOP" 32
tabs 5; keys -l "16"
wait_for "Call List Repeats:  16 "
keys Tab; refused "Call List Repeats:  16 "
keys -l "9"
wait_for "Call List Repeats:  9  "
tabs 12; keys -l "2460"
wait_for "Disabled Time:  24:60"
keys s; refused "Disabled Time:  24:60"
keys -l "1845"
wait_for "Disabled Time:  18:45"
keys s; wait_for "Save current changes"
keys Enter; wait_for "CALL LISTS"
keys Escape; keys Escape

save_edited

expect_saved_edits '
    /^RADIO ACCESS CODE:/ { sub(/4711$/, "1234") }
    /^RADIO PRE-KEY DELAY:/ { sub(/0\.70$/, "12.30") }
    /^RADIO BUSY DELAY:/ { sub(/1\.50$/, "2.00") }
    /^TAP PASSWORD:  1\./ { sub(/PASS01$/, "secret") }
    /^PAUSE LENGTH / { sub(/[0-9]+$/, "7") }
    /^RINGS TO ANSWER:/ { sub(/[0-9]+$/, "12") }
    /^CALL LIST NAME:  1\./ { sub(/LIST 1 NIGHT$/, "ABCDEFGHIJKLMNOP") }
    /^REPEATS OF CALL LIST:/ && !repeats++ { sub(/[0-9]+$/, "9") }
    /^DISABLED TIME:/ && !disabled++ { sub(/17:00$/, "18:45") }
'
expect_journal "194:01:01" "192:01:01" "190:01:01" "176:01:01" "173:01:01" "174:01:01" \
    "301:01:01" "306:01:01" "320:01:01"

keys Escape
exit_program
echo "typing_into_fields: ok"

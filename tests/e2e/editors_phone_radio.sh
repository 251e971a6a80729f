#!/usr/bin/env bash
# End to end: open a settings file in kova at 80x25, edit the phone settings, a TAP paging
# terminal and its format, the radio settings and both radio pickers (each window checked
# in its place), save, and compare with the file saved before the edits plus exactly the
# lines those edits change.
# Usage: editors_phone_radio.sh BUILD_DIR
. "$(dirname "$0")/lib/common.bash"
e2e_init phone-radio "$@"

start_with_settings rich_3x.cfg rich.cfg

# Phone settings: TONE (field 0), then TAP Paging (field 6).
keys e; wait_for "<Phone>"
keys p; wait_for "PHONE SETTINGS"
screen=$(screen_text)
expect_at 21 6 "          Phone Type:"
expect_at 23 11 "<TAP Paging>"
expect_at 34 13 "<SAVE>"
keys Space
tabs 6; keys Enter; wait_for "TAP PAGING PARAMETERS"
screen=$(screen_text)
expect_at 24 9 " System 1 Phone #:  1-800-555-0101"
expect_at 31 11 "< FORMAT >:  9600  N/8/1"
expect_at 24 15 " System 3 Phone #:"
# Terminal 1: a new dial string (field 4), then its format: 2400 and E/7/1.
tabs 4; keys -l "5551234"
tabs 2; keys Enter; wait_for "TAP FORMAT"
screen=$(screen_text)
expect_at 47 10 "Baudrate  Parity"
tabs 2; keys Space
tabs 5; keys Space
keys Tab; keys Enter
wait_for "< FORMAT >:  2400  E/7/1"
# SAVE of the TAP form (field 13), by its Alt hot key from the format button.
keys M-s; keys Enter
wait_for "PHONE SETTINGS"
# Back in the phone form: the pause time (field 4), then SAVE (field 7).
keys BTab; keys BTab; keys -l "7"
tabs 3; keys Enter
sleep 0.3

# Radio settings: the access code (field 0) and the key delay (field 5).
keys r; wait_for "RADIO SETTINGS"
screen=$(screen_text)
expect_at 22 6 "          Radio ID:  4711"
expect_at 22 9 "         Key Delay:   0.7 seconds"
expect_at 23 13 "<Two Tone Timing>:  1.0 / 0 / 3.0   6.0"
expect_at 25 14 "<POCSAG Format>:  1200 BAUD-ALPHA,   DATA INVERTED"
keys -l "99"
tabs 5; keys -l "2.5"
# Two-tone timing 3, stored at once by the picker's SAVE.
keys M-t; keys Enter; wait_for "TWO TONE TIMING"
keys Down; keys Down; keys Down; keys Space
keys M-s; keys Enter
wait_for "<Two Tone Timing>:  0.5 / 0 / 0.5   3.0"
# POCSAG: 2400 BAUD, NUMERIC, invert cleared.
keys M-p; keys Enter; wait_for "POCSAG FORMAT"
tabs 2; keys Space
keys Tab; keys Space
tabs 2; keys Space
keys Tab; keys Enter
wait_for "2400 BAUD-NUMERIC, DATA NORMAL"
keys M-s; keys Enter
sleep 0.3
keys Escape

save_edited

expect_saved_edits '
    /^PHONE TYPE / { sub(/[0-9]+$/, "0") }
    /^PAUSE LENGTH / { sub(/[0-9]+$/, "7") }
    /^TAP PHONE NUMBER:  1\./ { sub(/1-800-555-0101$/, "5551234") }
    /^TAP FORMAT:  1\./ { sub(/9600 n\/8\/1$/, "2400 e/7/1") }
    /^RADIO ACCESS CODE:/ { sub(/4711$/, "99") }
    /^RADIO PRE-KEY DELAY:/ { sub(/0\.70$/, "2.50") }
    /^TWO TONE TIMING:/ { sub(/[0-9]+$/, "3") }
    /^POCSAG BAUD RATE:/ { sub(/[0-9]+$/, "2") }
    /^POCSAG TYPE / { sub(/[0-9]+$/, "0") }
    /^POCSAG DATA INVERT / { sub(/[0-9]+$/, "0") }
'
expect_journal "175:01:01" "177:01:01" "178:01:01" "170:01:01" "173:01:01" "195:01:01" "196:01:01" "197:01:01" \
    "192:01:01" "190:01:01"

keys Escape
exit_program
echo "editors_phone_radio: ok"

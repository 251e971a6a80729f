#!/usr/bin/env bash
# End to end: open a settings file in kova at 80x25, edit analog input 1, digital point 1,
# pulse counter 1 and run-time meter 1 in their editors (each form checked in its place),
# save, and compare with the file saved before the edits plus exactly the lines those
# edits change.
# Usage: editors_io.sh BUILD_DIR
. "$(dirname "$0")/lib/common.bash"
e2e_init editors "$@"

# Open the fixture, then save it unedited as the baseline.
start_with_settings rich_3x.cfg rich.cfg

# Analog input 1: name (field 2) and set point (field 12), then SAVE (field 28;
# Tab passes over the two message numbers).
keys e; wait_for "<Inputs / Outputs>"
keys i; wait_for "<Analog Inputs>"
keys a; wait_for "ANALOG INPUTS"
keys Enter; wait_for "Input Number:  1"
# The form in its place at 80 x 25: interior at column 19, row 5.
screen=$(screen_text)
expect_at 20 5 "  Input Number:  1"
expect_at 44 5 "<NEXT I/O>"
expect_at 20 17 "     Call List:  A:"
expect_at 36 20 " <SAVE> "
tabs 2; keys -l "WELL 1"
tabs 10; keys -l "60"
tabs 14; keys Enter
sleep 0.3
keys Escape

# Digital point 1: OUTPUT (field 10), delay 0.5 s (field 12), then SAVE (field 24).
keys d; wait_for "DIGITAL I/O"
keys Enter; wait_for "DIGITAL INPUT / OUTPUTS"
screen=$(screen_text)
expect_at 21 5 "   Input Number:  1"
expect_at 37 20 " <SAVE> "
tabs 10; keys Space
tabs 2; keys -l "0.5"
tabs 10; keys Enter
sleep 0.3
keys Escape

# Pulse counter 1: reset count (field 10), then SAVE (field 20).
keys p; wait_for "PULSE COUNTERS"
keys Enter; wait_for "Alarm Count:"
screen=$(screen_text)
expect_at 22 6 "   Input Number:  1"
expect_at 38 19 " <SAVE> "
tabs 10; keys -l "250"
tabs 8; keys Enter
sleep 0.3
keys Escape

# Run-time meter 1: alarm minutes (field 10), then SAVE (field 22).
keys r; wait_for "RUN TIME METERS"
keys Enter; wait_for "Alarm Time:"
screen=$(screen_text)
expect_at 22 11 "     Alarm Time:  Hours:"
expect_at 54 11 "Minutes:"
tabs 10; keys -l "45"
tabs 10; keys Enter
sleep 0.3
keys Escape
keys Escape
keys Escape

save_edited

# The expected file: the baseline with the six edited values.
expect_saved_edits '
    /^ANALOG INPUT:  1\./ { sub(/TANK LEVEL 1$/, "WELL 1"); in_analog = 1 }
    /^ANALOG INPUT:  2\./ { in_analog = 0 }
    in_analog && /^SET POINT:/ { sub(/[-0-9.]+ *$/, "60.000   ") }
    /^DIGITAL INPUT:  1\./ { in_digital = 1 }
    /^DIGITAL INPUT:  2\./ { in_digital = 0 }
    in_digital && /^IO MODE:/ { sub(/[0-9]+$/, "2") }
    in_digital && /^DIGITAL ALARM DELAY/ { sub(/[0-9]+$/, "5") }
    /^COUNTER INPUT:  1\./ { in_counter = 1 }
    /^COUNTER INPUT:  2\./ { in_counter = 0 }
    in_counter && /^RESET COUNT:/ { sub(/[0-9]+$/, "250") }
    /^RUNTIME INPUT:  1\./ { in_runtime = 1 }
    /^RUNTIME INPUT:  2\./ { in_runtime = 0 }
    in_runtime && /^ALARM TIME:/ { sub(/[0-9]+:[0-9]+$/, "1:45") }
'
# The journal holds the entries of both editors, in their order.
expect_journal "244:01:01" "258:01:01" "221:01:01" "222:01:01" "262:01:01" "281:01:01"

keys Escape
exit_program
echo "editors_io: ok"

#!/usr/bin/env bash
# End to end: open a settings file in kova at 80x25, edit the site name, user 20, holiday 7
# and the low battery alarm through the system settings form (each window checked in its
# place), save, and compare with the file saved before the edits plus exactly the lines
# those edits change, and the journal with the entries in the order the windows saved them.
# Usage: system_settings.sh BUILD_DIR
. "$(dirname "$0")/lib/common.bash"
e2e_init system "$@"

cp "$build/kova.hlp" "$work/"
cp "$src/tests/files/fixtures/rich_3x.cfg" "$work/rich.cfg"

start_session "cd '$work' && TERM=xterm-256color exec '$kova'"
wait_for "Olvane Hardware Configuration Program"

open_settings "rich.cfg"
save_settings "base.cfg"
keys Escape

# System settings: interior at column 21, row 5; the cursor starts on the site name.
keys e; wait_for "<System>"
keys s; wait_for "SYSTEM SETTINGS"
screen=$(screen_text)
expect_at 21 5 "         Site Name:  NORTH RIVER PUMP"
expect_at 21 10 "         Baud Rate:    9600  baud"
expect_at 22 13 " <System Users> "
expect_at 33 20 " <SAVE> "
keys -l "LAKE SIDE"

# User 20 (empty in the file): name, password and access level ACKNOWLEDGE, then Tab on
# the last level moves on to SAVE.
keys M-u; keys Enter; wait_for "USER PASSWORDS AND ACCESS LEVELS"
screen=$(screen_text)
expect_at 33 6 "USER NAME   PASSWORD  ACCESS LEVEL"
expect_at 28 7 " 1  OPERATOR1     1000    INQUIRE"
for _ in $(seq 19); do keys Down; done

keys -l "NEW USER"; keys Tab
keys -l "4321"; keys Tab
keys Space; keys Space
keys Tab; keys Enter
wait_for "SYSTEM SETTINGS"

# Holiday 7 (empty in the file): interior at column 28, row 6.
keys M-h; keys Enter; wait_for "HOLIDAY SCHEDULE"
screen=$(screen_text)
expect_at 34 7 " 1 01/01/95"
expect_at 34 13 " 7 00/00/00"
expect_at 51 7 "11 11/11/05"
tabs 6; keys -l "122596"
keys M-s; keys Enter
sleep 0.3

# Low battery: interior at column 21, row 10; ENABLED, call list C and the overdial.
keys M-l; keys Enter; wait_for "LOW BATTERY ALARM"
screen=$(screen_text)
expect_at 21 11 "  Automatic Alarm:  ( )ENABLED    (√)DISABLED"
expect_at 21 12 "    Self Clearing:"
expect_at 21 13 "    Alarm Message:"
expect_at 21 15 "        Call List:  A:2   B:2   C:0"
expect_at 33 19 " <SAVE> "
keys Space
tabs 8; keys -l "4"
keys Tab; keys -l "5551234"
keys M-s; keys Enter
wait_for "SYSTEM SETTINGS"
sleep 0.3

# SAVE the system settings, close the Edit menu and save the file.
keys M-s; keys Enter
sleep 0.3
keys Escape
keys f; wait_for "<Open File>"
save_settings "edited.cfg"
sleep 0.5

expected="$work/expected.cfg"
# Lines end in CR LF; the CR is set aside while a line is matched.
awk '
    { cr = sub(/\r$/, "") }
    /^SYSTEM NAME:/ { sub(/NORTH RIVER PUMPS$/, "LAKE SIDE") }
    /^HOLIDAYS:  7\./ { sub(/00\/00\/00$/, "12/25/96") }
    /^USERS:  20\./ { $0 = sprintf("%-50s%10s   %8s   %8d", "USERS:  20.", "NEW_USER", "4321", 2) }
    /^LOW BATTERY ENABLE/ { sub(/0$/, "1") }
    /^LOW BATTERY CALL LISTS:/ { sub(/2  2  0$/, "2  2  4") }
    /^LOW BATTERY OVERDIAL:/ { sub(/\*9,5550121#$/, "5551234") }
    { printf "%s%s\n", $0, (cr ? "\r" : "") }
' "$work/base.cfg" > "$expected"

diff -u "$expected" "$work/edited.cfg" || fail "edited settings file differs from the expected one"
! cmp -s "$work/base.cfg" "$work/edited.cfg" || fail "the edits did not reach the saved file"
grep -v '^\*' "$work/changes.dat" | grep -v '^$' > "$work/journal.txt" || true
printf '%s\n' "105:20:01" "118:20:01" "104:07:01" "150:01:01" "152:01:01" "156:01:01" "119:01:01" \
    > "$work/journal.expected"
diff -u "$work/journal.expected" "$work/journal.txt"

keys Escape
keys f; wait_for "<Exit Program>"
keys x
wait_session_end || true
echo "system_settings: ok"

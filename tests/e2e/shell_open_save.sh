#!/usr/bin/env bash
# End to end: the installed kova at 80x25, started from a directory without kova.hlp.
# Checks the main window and the status line at their places, opens a settings file,
# saves it under another name, compares the two files and exits through the exit rules.
# Also checks the start-up message when no help file can be found.
# Usage: shell_open_save.sh BUILD_DIR
. "$(dirname "$0")/lib/common.bash"
e2e_init shell "$@"

# No help file anywhere: the message on standard output, status 1, terminal untouched.
mkdir -p "$work/nohelp" "$work/lone/bin"
cp "$build/kova" "$work/lone/bin/kova"
out=$(cd "$work/nohelp" && "$work/lone/bin/kova" </dev/null) && status=0 || status=$?
[ "$status" = 1 ] || fail "exit status $status without a help file"
[ "$out" = "Unable to open help file KOVA.HLP." ] || fail "start-up message: '$out'"

# Install into a prefix; the help file comes from <prefix>/share/kova.
prefix="$work/prefix"
if ! cmake --install "$build" --prefix "$prefix" >/dev/null 2>&1; then
    mkdir -p "$prefix/bin" "$prefix/share/kova"
    cp "$build/kova" "$prefix/bin/"
    cp "$build/kova.hlp" "$prefix/share/kova/"
fi
kova="$prefix/bin/kova"
[ -x "$kova" ] && [ -f "$prefix/share/kova/kova.hlp" ] || fail "install incomplete"

mkdir -p "$work/run"
cp "$src/tests/files/fixtures/rich_3x.cfg" "$work/run/rich.cfg"
echo "* left by an earlier run" >"$work/run/changes.dat"

start_session "cd '$work/run' && TERM=xterm-256color '$kova'; echo \"KOVA EXIT \$?\"; sleep 60"

wait_for "Olvane Hardware Configuration Program, Version 3.10"
wait_for "COM PORT: COM1"
screen=$(screen_text)
expect_at 14 1 "Olvane Hardware Configuration Program, Version 3.10"
expect_at 2 2 " File  Edit  Ports  Help"
expect_at 5 22 "DATE: "
expect_at 5 23 "TIME: "
expect_at 30 22 "DEVICE : "
expect_at 30 23 "VERSION: "
expect_at 52 22 "STATUS  : IDLE"
expect_at 52 23 "COM PORT: COM1"
date_shown=$(at 11 22 "MM/DD/YY")
[[ "$date_shown" =~ ^[0-9]{2}/[0-9]{2}/[0-9]{2}$ ]] || fail "date field '$date_shown'"

# The clock runs while the menu bar waits.
time1=$(at 11 23 "HH:MM:SS")
sleep 1.2
screen=$(screen_text)
time2=$(at 11 23 "HH:MM:SS")
[ "$time1" != "$time2" ] || fail "clock stood still at $time1"

# Open File.
keys f; wait_for "<Open File>"
keys o; wait_for "READ SETTINGS FROM DISK"
keys -l "rich.cfg"; keys Enter
wait_for "STATUS  : DONE"
wait_for "DEVICE : M8420"    # shown on the next pass of the menu bar
screen=$(screen_text)
[ ! -e "$work/run/changes.dat" ] || fail "journal left after Open File"

# Save File under another name (the File menu is still open).
keys s; wait_for "SAVE SETTINGS TO DISK"
keys -l "copy.cfg"; keys Enter
wait_for_file "$work/run/copy.cfg"
wait_for "STATUS  : DONE"
cmp -s "$work/run/rich.cfg" "$work/run/copy.cfg" || {
    diff "$work/run/rich.cfg" "$work/run/copy.cfg" | head -20
    fail "saved file differs from the file opened"
}

# Saving again under the same name asks first; NO leaves the name window open.
keys s; wait_for "SAVE SETTINGS TO DISK"
keys -l "copy.cfg"; keys Enter
wait_for "FILE ALREADY EXISTS!"
keys Enter                   # NO
wait_for "SAVE SETTINGS TO DISK"
keys Escape

# Esc on the menu bar does not end the program; Exit Program does (no pending changes).
keys Escape; keys Escape
sleep 0.3
screen=$(screen_text)
printf '%s\n' "$screen" | grep -q "KOVA EXIT" && fail "Esc ended the program"
keys f; wait_for "<Exit Program>"
keys x
wait_for "KOVA EXIT 0"
[ ! -e "$work/run/changes.dat" ] || fail "journal left at exit"
echo "shell_open_save: ok"

#!/usr/bin/env bash
# End to end: the installed kova at 80x25 in tmux, its COM1 on kova-unitsim. Opens the voice
# message and clock form, records message 5 while the status line counts it down, gives it a
# new length, sets the unit's clock to the computer's time and leaves; then asks the
# simulated unit itself for the message's length, its free memory and its clock.
# Usage: voice_clock.sh BUILD_DIR
. "$(dirname "$0")/lib/common.bash"
e2e_init voice "$@"
[ -x "$build/kova-unitsim" ] || { echo "no kova-unitsim in $build"; exit 1; }

cmake --install "$build" --prefix "$work/install" >/dev/null
bin="$work/install/bin"

start_sim "$bin/kova-unitsim" --voice-memory 300 --message 5=12

# ask LINE...: sends each line to the unit as the program frames it and prints the answers,
# one a line. The unit answers at once; what arrives within a second is kept.
ask() {
    local line out=""
    for line in "$@"; do out+=$'\r\r'"$line"$'\r\n'; done
    exec 3<>"$device"
    printf '%s' "$out" >&3
    timeout 1 cat <&3 | tr '\r' '\n' || true
    exec 3>&-
}

# A unit whose clock is far from the computer's: 1 January 99, 00:00.
ask 000 100010199 1010000 001 >/dev/null
[ "$(ask '100?' | head -n 1)" = " 1 199" ] || fail "the unit's clock was not put back"

mkdir -p "$work/run"
cp "$bin/../share/kova/kova.hlp" "$bin/../share/kova/demo_unit.cfg" "$work/run/"
start_session "cd '$work/run' && KOVA_COM1='$device' TERM=xterm-256color '$bin/kova'; echo \"KOVA EXIT \$?\"; sleep 60"
wait_for "COM PORT: COM1"
open_settings "demo_unit.cfg"
keys Escape

# The form: lengths and free memory read from the unit, message 1 first.
open_voice_form
screen=$(screen_text)
expect_at 23 6 "  Voice Message:"
expect_at 59 6 "1"
expect_at 23 8 " Message Length:"
expect_at 41 8 "  0"
expect_at 23 9 "Voice Available:"
expect_at 45 9 "seconds"
expect_at 23 16 "<SET SYSTEM CLOCK>"
expect_at 38 18 " <EXIT> "
available=$(at 41 9 "###")   # as long as the 3-position field

# F1 on the message item: the form's help.
keys F1; wait_for "This form works on the unit itself"
keys Escape

# Message 5 from the selector, which starts at message 1 in this form.
keys Enter; wait_for "<  1 >"
keys Down Down Down Down Enter
sleep 0.3
screen=$(screen_text)
expect_at 59 6 "5"
expect_at 41 8 " 12"

# RECORD: the status line counts the message's seconds down, then shows CONNECTED.
keys r Enter
wait_for "STATUS  : RECORD  12" 30
wait_for "STATUS  : RECORD  11" 30
wait_for "STATUS  : RECORD  10" 30
wait_for "STATUS  : CONNECTED" 150

# A new length of 20 seconds: 8 more taken from the free memory.
keys Up Up; keys Enter
wait_for "Enter new Message Length:"
keys -l "20"; keys Tab; keys Enter
wait_for "Message Length:   20" 100
screen=$(screen_text)
expect_at 41 9 "$(printf '%3d' $((available - 8)))"

# The unit's clock to the computer's time.
keys c Enter
wait_for "SYSTEM DATE & TIME" 100
screen=$(screen_text)
expect_at 54 13 "01/01/99"
keys p Enter
for _ in $(seq 100); do screen_text | grep -qF "SYSTEM DATE & TIME" || break; sleep 0.1; done
wait_for "STATUS  : CONNECTED"

# EXIT signs off.
keys x Enter
wait_for "STATUS  : DISCONNECTED" 100

# What the unit now holds.
mapfile -t state < <(ask 000 '21005?' '215?' '100?' '101?' 001)
[ "${state[1]}" = "20" ] || fail "message 5 is ${state[1]} seconds on the unit, not 20"
[ "${state[2]}" = "280" ] || fail "the unit has ${state[2]} seconds free, not 280"
date_reply=${state[3]} time_reply=${state[4]}
unit_time=$(printf '20%02d-%02d-%02d %02d:%02d' "${date_reply:4:2}" "${date_reply:0:2}" \
    "${date_reply:2:2}" "${time_reply:0:2}" "${time_reply:2:2}")
unit_s=$(date -d "$unit_time" +%s) || fail "the unit's clock reads '$date_reply' '$time_reply'"
# The unit keeps minutes: it is set to the start of the computer's minute.
diff_s=$(($(date +%s) - unit_s))
[ "$diff_s" -ge 0 ] && [ "$diff_s" -le 90 ] || fail "the unit's clock $unit_time is ${diff_s}s off"

# Leave the program: nothing was journalled, so no question.
keys Escape
keys f; wait_for "<Exit Program>"
keys x
wait_for "KOVA EXIT 0"
echo "voice_clock: ok"

#!/usr/bin/env bash
# Failing units and refused files through ansible-playbook: each task fails with kova-unit's
# message and exit status; a write cut off mid-transfer says so and names its backup; files the
# unit must not take send nothing.
# Usage: failures.sh BUILD_DIR
. "$(dirname "$0")/lib.bash"
ansible_init failures "$@"

fixture="$src/tests/files/fixtures/rich_3x.cfg"
cp "$fixture" "$work/site.cfg"
# Four POCSAG function codes of 0, outside 1..4: a file --strict refuses.
sed 's/^\(POCSAG PAGER FUNCTION CODE: *\)4\r$/\10\r/' "$fixture" >"$work/out-of-range.cfg"
[ "$(grep -ac 'FUNCTION CODE: *0.$' "$work/out-of-range.cfg")" = 4 ] || fail "the out-of-range file was not made"

# The lines one read takes, so that the partial unit goes silent well inside the write: after the
# dry run's read and the backup's, some hundred settings in.
start_unit probe --load "$fixture"
"$build/kova-unit" read --quiet --port "$probe" -o "$work/probe.cfg" || fail "the probe read failed"
read_lines=$(grep -ac '^> ' "$work/probe.log")

start_unit silent --stop-after 1
start_unit midread --load "$fixture" --stop-after 400
start_unit partial --load "$fixture" --stop-after $((2 * read_lines + 300))
start_unit ignored --load "$fixture" --ignore 119
start_unit generation --load "$fixture"
start_unit type --load "$fixture" --type M8421
start_unit strict --load "$fixture"

rename='{"SYSTEM NAME": "WEST WEIR"}'
{
    echo "silent unit_port=$silent case=silent expect_rc=3 'expect_msg=no unit answers'"
    echo "noport unit_port=$work/no-such-port case=noport expect_rc=3 'expect_msg=cannot open the port'"
    echo "midread unit_port=$midread case=midread expect_rc=4 'expect_msg=the read failed'"
    echo "partial unit_port=$partial case=partial src=$work/site.cfg expect_rc=4 'expect_msg=the write failed after' 'site_values=$rename'"
    echo "ignored unit_port=$ignored case=ignored src=$work/site.cfg expect_rc=1 'expect_msg=does not hold what was written: SYSTEM NAME' 'site_values=$rename'"
    echo "generation unit_port=$generation case=generation src=$src/tests/files/fixtures/rich_1x.cfg expect_rc=2 'expect_msg=--force'"
    echo "type unit_port=$type case=type src=$work/site.cfg expect_rc=2 'expect_msg=M8421'"
    echo "strict unit_port=$strict case=strict src=$work/out-of-range.cfg expect_rc=2 'expect_msg=outside 1..4'"
} >"$work/hosts"
(cd "$work" && ansible-playbook -i hosts -c local -f 8 "$plays/failures.yml" -e "work=$work") >"$work/failures.out" 2>&1 ||
    { cat "$work/failures.out"; fail "playbook failures failed"; }
grep -q 'failed=0' "$work/failures.out" || { cat "$work/failures.out"; fail "an assertion failed"; }

for u in generation type strict; do
    [ -z "$(writes_in $u)" ] || fail "the refused $u file was sent: $(writes_in $u | head -3)"
done
[ -n "$(writes_in partial)" ] || fail "the partial write sent nothing"
same_settings "$fixture" "$work/partial.before.cfg" || fail "the partial write's backup is not what the unit held"
[ ! -e "$work/midread.cfg" ] || fail "a failed read left a backup"
echo "ansible failures: ok"

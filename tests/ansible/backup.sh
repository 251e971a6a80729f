#!/usr/bin/env bash
# kova.unit.backup and kova.unit.info through ansible-playbook against kova-unitsim: check mode
# leaves the folder alone; the first backup creates the file, the next is unchanged and leaves it
# as it was; a unit that changed gives a changed backup naming what differs.
# Usage: backup.sh BUILD_DIR
. "$(dirname "$0")/lib.bash"
ansible_init backup "$@"

fixture="$src/tests/files/fixtures/rich_3x.cfg"
mkdir -p "$work/site"
start_unit unit --load "$fixture"
none='{"expect_params": []}'

expect_play info -e "unit_port=$unit"

expect_play backup -e "unit_port=$unit" -e expect_changed=true -e expect_created=true -e "$none" --check
[ -z "$(ls -A "$work/site")" ] || fail "check mode wrote into the site's folder: $(ls "$work/site")"

expect_play backup -e "unit_port=$unit" -e expect_changed=true -e expect_created=true -e "$none"
same_settings "$fixture" "$work/site/unit.cfg" || fail "the backup is not what the unit holds"
grep -q '<html' "$work/site/unit.html" || fail "no report"
[ -s "$work/site/transfer.log" ] || fail "no transfer.log beside the backup"
[ "$(stat -c %a "$work/site/unit.cfg")" = 600 ] || fail "the backup, which holds passwords, is readable by others"
touch -d '2000-01-01' "$work/site/unit.cfg"

expect_play backup -e "unit_port=$unit" -e expect_changed=false -e expect_created=false -e "$none"
[ "$(stat -c %Y "$work/site/unit.cfg")" = "$(date -d 2000-01-01 +%s)" ] || fail "an unchanged backup was rewritten"

# The unit changed since: another simulator with another name.
"$build/kova-file" set "$fixture" -o "$work/east.cfg" "SYSTEM NAME=EAST BASIN"
start_unit east --load "$work/east.cfg"
expect_play backup -e "unit_port=$east" -e expect_changed=true -e expect_created=false \
    -e '{"expect_params": ["SYSTEM NAME"], "expect_name": "EAST BASIN"}'
same_settings "$work/east.cfg" "$work/site/unit.cfg" || fail "the changed backup does not hold the unit"
echo "ansible backup: ok"

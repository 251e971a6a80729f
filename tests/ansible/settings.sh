#!/usr/bin/env bash
# kova.unit.settings through ansible-playbook against kova-unitsim: check mode previews the
# change and sends no setting; apply writes, backs up and verifies; a second apply is ok;
# refused values fail before anything is sent; values alone change what the unit holds.
# Usage: settings.sh BUILD_DIR
. "$(dirname "$0")/lib.bash"
ansible_init settings "$@"

fixture="$src/tests/files/fixtures/rich_3x.cfg"
secret=Q7X2K9
cp "$fixture" "$work/template.cfg"
site=(-e "unit_port=" -e "src=$work/template.cfg"
      -e '{"site_values": {"SYSTEM NAME": "SOUTH RIVER PUMPS", "MENU TIMEOUT": 9},
           "site_passwords": {"TAP PASSWORD[2]": "'$secret'"}}')
printf '%s\n' "SYSTEM NAME=SOUTH RIVER PUMPS" "MENU TIMEOUT=9" "TAP PASSWORD[2]=$secret" >"$work/site.vars"
"$build/kova-file" set "$work/template.cfg" -o "$work/expected.cfg" --from "$work/site.vars"

start_unit unit --load "$fixture" --save "$work/unit.cfg"
site[1]="unit_port=$unit"

expect_play settings_check "${site[@]}" -v
[ -z "$(writes_in unit)" ] || fail "check mode sent settings: $(writes_in unit | head -3)"
grep -qF "$secret" "$work/settings_check.out" && fail "the password is shown in check mode's output"
same_settings "$fixture" "$work/unit.cfg" || fail "check mode changed the unit"

"$build/kova-file" set "$fixture" -o "$work/old-backup.cfg" "TAP PASSWORD[2]=OLD002"
cp "$work/old-backup.cfg" "$work/old-backup.kept"
expect_play settings_show "${site[@]}" -vvv
cmp -s "$work/old-backup.cfg" "$work/old-backup.kept" || fail "check mode wrote the backup"
grep -qF '"TAP PASSWORD[2]": "VALUE_SPECIFIED_IN_NO_LOG_PARAMETER"' "$work/settings_show.out" ||
    fail "the invocation shows the passwords given"
[ -z "$(writes_in unit)" ] || fail "check mode with show_passwords sent settings"

expect_play settings_apply "${site[@]}" -e expect_changed=true -v
[ -n "$(writes_in unit)" ] || fail "apply sent no setting"
grep -qF "$secret" "$work/settings_apply.out" && fail "the password is shown in apply's output"
same_settings "$work/expected.cfg" "$work/unit.cfg" || fail "the unit does not hold the site's file"
same_settings "$fixture" "$work/before.cfg" || fail "the backup is not what the unit held"

sent=$(writes_in unit | wc -l)
expect_play settings_apply "${site[@]}" -e expect_changed=false
[ "$(writes_in unit | wc -l)" = "$sent" ] || fail "the second apply sent settings"

expect_play settings_refused "${site[@]}"
[ "$(writes_in unit | wc -l)" = "$sent" ] || fail "a refused value sent settings"
# values alone, over what the unit holds: only they change.
expect_play settings_values "${site[@]}"
"$build/kova-file" set "$work/expected.cfg" -o "$work/expected.cfg" "MENU TIMEOUT=11" "MAIL BOX LENGTH=45"
same_settings "$work/expected.cfg" "$work/unit.cfg" || fail "the unit does not hold its settings with the values"
echo "ansible settings: ok"

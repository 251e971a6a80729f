#!/usr/bin/env bash
# The collection as users get it: ansible-doc renders every module and its documentation matches
# the code; ansible-galaxy builds the collection and the built one installs and documents; the
# example playbooks parse and their vaults open with the example's password file.
# Usage: docs.sh BUILD_DIR
. "$(dirname "$0")/lib.bash"
ansible_init docs "$@"
coll="$src/ansible/ansible_collections/kova/unit"

for m in info settings backup; do
    ansible-doc "kova.unit.$m" >"$work/$m.txt" 2>"$work/$m.err" || { cat "$work/$m.err"; fail "ansible-doc kova.unit.$m failed"; }
    [ -s "$work/$m.err" ] && { cat "$work/$m.err"; fail "ansible-doc kova.unit.$m warned"; }
    for part in "KOVA.UNIT.${m^^}" "OPTIONS" "EXAMPLES:" "RETURN VALUES:" "port"; do
        grep -qF -- "$part" "$work/$m.txt" || fail "ansible-doc kova.unit.$m shows no $part"
    done
done
ansible-doc -l kova.unit >"$work/list.txt" 2>&1
[ "$(grep -c '^kova\.unit\.' "$work/list.txt")" = 3 ] || { cat "$work/list.txt"; fail "ansible-doc -l does not list the three modules"; }
/usr/bin/python3 "$src/tests/ansible/check_docs.py" "$src/ansible" || fail "documentation and code disagree"

ansible-galaxy collection build "$coll" --output-path "$work/dist" >"$work/build.out" 2>&1 ||
    { cat "$work/build.out"; fail "ansible-galaxy collection build failed"; }
tarball=$(ls "$work"/dist/kova-unit-*.tar.gz)
tar -tzf "$tarball" >"$work/files.txt"
for f in MANIFEST.json FILES.json meta/runtime.yml plugins/module_utils/kova.py plugins/doc_fragments/unit.py \
         plugins/modules/info.py plugins/modules/settings.py plugins/modules/backup.py; do
    grep -qx "$f" "$work/files.txt" || fail "the built collection lacks $f"
done
ansible-galaxy collection install "$tarball" -p "$work/installed" >"$work/install.out" 2>&1 ||
    { cat "$work/install.out"; fail "the built collection does not install"; }
ANSIBLE_COLLECTIONS_PATH="$work/installed" ansible-doc kova.unit.settings >/dev/null 2>"$work/installed.err" ||
    { cat "$work/installed.err"; fail "the installed collection does not document settings"; }

# The examples with their own ansible.cfg alone (inventory, vault password file, the collection in
# place): a module the playbooks name must be found through it.
cd "$src/ansible/examples"
for p in backup program report; do
    env -u ANSIBLE_COLLECTIONS_PATH ANSIBLE_CONFIG=ansible.cfg ansible-playbook --syntax-check "$p.yml" >"$work/$p.syntax" 2>&1 ||
        { cat "$work/$p.syntax"; fail "examples/$p.yml does not parse"; }
done
env -u ANSIBLE_COLLECTIONS_PATH ANSIBLE_CONFIG=ansible.cfg ansible-inventory --host east >"$work/east.json" 2>&1 ||
    { cat "$work/east.json"; fail "the example inventory does not load"; }
grep -q '"vault_tap_password_1": "TAPe03"' "$work/east.json" || fail "the example vault does not open: $(cat "$work/east.json")"
echo "ansible docs: ok"

# Shared set-up of the Ansible scripts (sourced): the e2e helpers (work, fail, start_sim,
# ser2net) plus ansible-playbook run on this host against simulated units.
#   . "$(dirname "$0")/lib.bash"
#   ansible_init NAME BUILD_DIR
. "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib/common.bash"

ansible_init() {
    command -v ansible-playbook >/dev/null ||
        { echo "SKIP: ansible-playbook is not installed (Debian package ansible-core)"; exit 77; }
    e2e_init "ansible-$1" "$2"
    plays="$src/tests/ansible/plays"
    # The modules find the programs on PATH, as on a site computer with the package installed.
    export PATH="$build:$PATH"
    export ANSIBLE_COLLECTIONS_PATH="$src/ansible" ANSIBLE_LOCAL_TEMP="$work/ansible-local" \
        ANSIBLE_REMOTE_TEMP="$work/ansible-remote" ANSIBLE_HOME="$work/ansible-home" \
        ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0 ANSIBLE_PYTHON_INTERPRETER=/usr/bin/python3 \
        ANSIBLE_CONFIG="$work/none.cfg" ANSIBLE_DEPRECATION_WARNINGS=0
    unit_pids=()
    e2e_at_exit stop_units
}

# start_unit VAR OPTIONS...: one more simulated unit (its traffic logged to $work/VAR.log),
# its pseudo-terminal put into the variable VAR.
start_unit() {
    local var=$1 dev=""
    shift
    "$build/kova-unitsim" --verbose "$@" >"$work/$var.out" 2>"$work/$var.log" &
    unit_pids+=($!)
    for _ in $(seq 50); do
        dev=$(head -n 1 "$work/$var.out")
        [ -n "$dev" ] && break
        sleep 0.1
    done
    [ -n "$dev" ] || fail "kova-unitsim printed no device"
    printf -v "$var" '%s' "$dev"
}
stop_units() {
    local pid
    for pid in "${unit_pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
    unit_pids=()
}

# The settings commands a unit received (lines that are neither a query, a probe nor a sign-off).
writes_in() { grep -aE '^> [0-9]' "$work/$1.log" | grep -avE '\?$|^> 00[01]$' || true; }

# same_settings A B: the two settings files hold the same values, but for the free voice memory,
# which is the unit's own (the simulator keeps no recorded messages) and no write sets.
same_settings() {
    local d
    d=$("$build/kova-file" diff "$1" "$2" | grep -av '^REMAINING VOICE MEMORY' || true)
    [ -z "$d" ] || { printf '%s\n' "$d" | head -5; return 1; }
}

# play NAME ARGS...: runs plays/NAME.yml on localhost; its output goes to $work/NAME.out.
# Returns ansible-playbook's exit status.
play() {
    local name=$1
    shift
    (cd "$work" && ansible-playbook -i localhost, -c local "$plays/$name.yml" -e "work=$work" "$@") \
        >"$work/$name.out" 2>&1
}
# expect_play NAME ARGS...: as play, failing the test with the output when the play fails.
expect_play() {
    play "$@" || { cat "$work/$1.out"; fail "playbook $1 failed"; }
}

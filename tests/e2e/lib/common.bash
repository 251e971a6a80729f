# Shared set-up of the end-to-end scripts (sourced, not run; the test glob takes only
# tests/e2e/*.sh). A script starts with
#   . "$(dirname "$0")/lib/common.bash"
#   e2e_init NAME "$@"
# and then has: build, src, kova (the built program), work (a fresh directory) and
# session (a tmux session name), both removed at exit, and the helpers below.
set -euo pipefail
export LC_ALL=C.UTF-8   # columns of the captured screen count characters, not bytes

e2e_exit_hooks=()

# Commands run at exit before the tmux session and the work directory go.
e2e_at_exit() { e2e_exit_hooks+=("$1"); }

e2e_cleanup() {
    local hook
    for hook in "${e2e_exit_hooks[@]}"; do eval "$hook" || true; done
    tmux kill-session -t "$session" 2>/dev/null || true
    rm -rf "$work"
}

# The unit simulator of a script: start_sim PROGRAM OPTIONS... starts it in the background
# (ending one started before) and sets device to the pseudo-terminal it prints first; stop_sim
# ends it (also at exit).
sim_pid=""
stop_sim() {
    if [ -n "$sim_pid" ]; then
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
        sim_pid=""
    fi
}
start_sim() {
    local program=$1
    shift
    stop_sim
    : >"$work/sim.out"
    "$program" "$@" >"$work/sim.out" 2>"$work/sim.err" &
    sim_pid=$!
    for _ in $(seq 50); do
        device=$(head -n 1 "$work/sim.out")
        [ -n "$device" ] && return 0
        sleep 0.1
    done
    fail "kova-unitsim printed no device"
}

# A real ser2net in front of the simulator: start_ser2net DEVICE [ACCEPTER] serves the device
# (telnet with the COM port option unless told, e.g. "tcp") on a free loopback port, with a
# configuration of its own in $work, and sets net_port; stop_ser2net ends it (also at exit).
# A script that needs it calls need_ser2net first: without the program it is skipped.
ser2net_pid=""
need_ser2net() {
    ser2net_bin=$(command -v ser2net || { [ -x /usr/sbin/ser2net ] && echo /usr/sbin/ser2net; } || true)
    [ -n "$ser2net_bin" ] || { echo "SKIP: ser2net is not installed (Debian package ser2net)"; exit 77; }
}
stop_ser2net() {
    if [ -n "$ser2net_pid" ]; then
        kill "$ser2net_pid" 2>/dev/null || true
        wait "$ser2net_pid" 2>/dev/null || true
        ser2net_pid=""
    fi
}
port_answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
start_ser2net() {
    local accepter=${2:-"telnet(rfc2217),tcp"}
    stop_ser2net
    for _ in $(seq 20); do
        net_port=$((20000 + RANDOM % 40000))
        port_answers "$net_port" || break
    done
    printf '%s\n' "%YAML 1.1" "---" "connection: &unit" \
        "  accepter: $accepter,127.0.0.1,$net_port" \
        "  connector: serialdev,$1,19200n81,local" \
        "  options:" "    kickolduser: false" '    sendon: "\r"' >"$work/ser2net.yaml"
    "$ser2net_bin" -n -u -c "$work/ser2net.yaml" >"$work/ser2net.out" 2>&1 &
    ser2net_pid=$!
    for _ in $(seq 50); do
        port_answers "$net_port" && { sleep 0.2; return 0; }
        sleep 0.1
    done
    fail "ser2net does not answer on 127.0.0.1:$net_port: $(cat "$work/ser2net.out")"
}

# e2e_init NAME BUILD_DIR
e2e_init() {
    build=$(cd "${2:?build dir}" && pwd)
    src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
    kova="$build/kova"
    [ -x "$kova" ] || { echo "no kova program in $build"; exit 1; }
    [ -f "$build/kova.hlp" ] || { echo "no kova.hlp in $build"; exit 1; }
    command -v tmux >/dev/null || { echo "tmux missing"; exit 1; }
    work=$(mktemp -d "/tmp/kova-e2e-$1-XXXXXX")
    session="kova-$1-$$"
    e2e_at_exit stop_sim
    e2e_at_exit stop_ser2net
    trap e2e_cleanup EXIT
}

# Prints the message and the last screen captured into $screen, if any, and fails.
fail() {
    echo "FAIL: $*"
    [ -n "${screen:-}" ] && printf '%s\n' "$screen"
    exit 1
}

# Runs the shell command in the tmux session at 80 x 25.
start_session() { tmux new-session -d -s "$session" -x 80 -y 25 "$1"; }

screen_text() { tmux capture-pane -t "$session" -p; }

# wait_for TEXT [TENTHS]: waits (10 s unless told) until the screen shows the text.
wait_for() {
    for _ in $(seq "${2:-100}"); do
        if screen_text | grep -qF -- "$1"; then return 0; fi
        sleep 0.1
    done
    screen=$(screen_text)
    fail "timed out waiting for: $1"
}

keys() { tmux send-keys -t "$session" "$@"; sleep 0.15; }
tabs() { for _ in $(seq "$1"); do keys Tab; done; }

# Waits (at most 5 s) until the file exists and is not empty.
wait_for_file() {
    for _ in $(seq 50); do [ -s "$1" ] && return 0; sleep 0.1; done
    return 0
}

# Waits (at most 5 s) for the session to end; 1 when it is still there.
wait_session_end() {
    for _ in $(seq 50); do tmux has-session -t "$session" 2>/dev/null || return 0; sleep 0.1; done
    return 1
}

# The text at (col, row), 0-based, of the screen captured into $screen, as long as $3.
at() {
    local line
    line=$(printf '%s\n' "$screen" | sed -n "$(($2 + 1))p")
    printf '%s' "${line:$1:${#3}}"
}
expect_at() {
    local got
    got=$(at "$1" "$2" "$3")
    [ "$got" = "$3" ] || fail "at ($1,$2): expected '$3', got '$got'"
}

# From the menu bar: File, Open File with the name. The File menu stays open.
open_settings() {
    keys f; wait_for "<Open File>"
    keys o; wait_for "FILE NAME"
    keys -l "$1"; keys Enter
    wait_for "DONE"
}

# From the main menu: Edit > Voice / Clock, waiting until the unit is connected.
open_voice_form() {
    keys e; wait_for "<Voice / Clock>"
    keys v
    wait_for "VOICE MESSAGES & SYSTEM CLOCK SETUP" 300
    wait_for "STATUS  : CONNECTED"
}

# In the open File menu: Save File under the name (in $work), waiting for the file.
save_settings() {
    keys s; wait_for "FILE NAME"
    keys -l "$1"; keys Enter
    wait_for_file "$work/$1"
}

# start_with_settings FIXTURE NAME: copies the help file and the settings fixture (as NAME)
# into $work, starts kova there, opens NAME and saves it unedited as base.cfg; the File
# menu is closed again.
start_with_settings() {
    cp "$build/kova.hlp" "$work/"
    cp "$src/tests/files/fixtures/$1" "$work/$2"
    start_session "cd '$work' && TERM=xterm-256color exec '$kova'"
    wait_for "Olvane Hardware Configuration Program"
    open_settings "$2"
    save_settings "base.cfg"
    keys Escape
}

# From a closed menu bar: Edit > System, the site name typed over and SAVEd; the Edit menu
# is closed again.
save_site_name() {
    keys e; wait_for "<System>"
    keys s; wait_for "SYSTEM SETTINGS"
    keys -l "$1"
    keys M-s; keys Enter
    keys Escape
}

# expect_journal ENTRY...: the journal's entry lines are exactly these, in this order.
expect_journal() {
    grep -v '^\*' "$work/changes.dat" | grep -v '^$' > "$work/journal.txt" || true
    printf '%s\n' "$@" > "$work/journal.expected"
    diff -u "$work/journal.expected" "$work/journal.txt" || fail "the journal differs"
}

# From a closed menu bar: File, Exit Program, and the session ends.
exit_program() {
    keys f; wait_for "<Exit Program>"
    keys x
    wait_session_end || true
}

# From a closed menu bar: File, Save File as edited.cfg.
save_edited() {
    keys f; wait_for "<Open File>"
    save_settings "edited.cfg"
    sleep 0.5
}

# expect_saved_edits AWK: edited.cfg is base.cfg with the lines changed by the awk rules
# (run on each line with its CR set aside), and differs from it.
expect_saved_edits() {
    awk '{ cr = sub(/\r$/, "") }'"$1"'{ printf "%s%s\n", $0, (cr ? "\r" : "") }' "$work/base.cfg" > "$work/expected.cfg"
    diff -u "$work/expected.cfg" "$work/edited.cfg" || fail "edited settings file differs from the expected one"
    ! cmp -s "$work/base.cfg" "$work/edited.cfg" || fail "the edits did not reach the saved file"
}

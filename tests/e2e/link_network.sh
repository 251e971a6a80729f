#!/usr/bin/env bash
# End to end: kova at 80x25 in tmux, its COM1 a network port (rfc2217://) of a real ser2net in
# front of kova-unitsim's pseudo-terminal. Read from Unit gives what the unit holds; with the
# server gone, the error names the port and the system's reason.
# Usage: link_network.sh BUILD_DIR
. "$(dirname "$0")/lib/common.bash"
e2e_init network "$@"
need_ser2net
[ -x "$build/kova-unitsim" ] || { echo "no kova-unitsim in $build"; exit 1; }

mkdir -p "$work/run"
cp "$build/kova.hlp" "$work/run/"
start_sim "$build/kova-unitsim" --load "$src/tests/files/fixtures/rich_3x.cfg" --save "$work/unit.cfg"
start_ser2net "$device"
url="rfc2217://127.0.0.1:$net_port"
tmux new-session -d -s "$session" -x 80 -y 25 \
    "cd '$work/run' && KOVA_COM1='$url' TERM=xterm-256color '$build/kova'; echo \"KOVA EXIT \$?\"; sleep 60"
wait_for "COM PORT: COM1"

keys f; wait_for "<Read from Unit>"
keys r
wait_for "STATUS  : DONE" 300
wait_for "DEVICE : M8420"
keys s; wait_for "SAVE SETTINGS TO DISK"
keys -l "read.cfg"; keys Enter
wait_for_file "$work/run/read.cfg"
wait_for "STATUS  : DONE"
cmp -s "$work/unit.cfg" "$work/run/read.cfg" || {
    diff "$work/unit.cfg" "$work/run/read.cfg" | head -20
    fail "the file read over the network differs from the unit's own configuration"
}
grep -q "LOG ERROR" "$work/run/transfer.log" && fail "log error lines after a clean read"

# The server gone: Read from Unit fails at once, naming the port and why.
stop_ser2net
keys Escape; keys Escape
keys f; wait_for "<Read from Unit>"
keys r
# The prompt line keeps the end of a long cause: the port's number and the reason.
wait_for ":$net_port: Connection refused" 100
keys Enter
wait_for "STATUS  : FAIL" 100
echo "link_network: ok"

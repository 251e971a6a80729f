#!/usr/bin/env bash
# By hand, as root, not in CI: a unit read across a 40 ms round trip. A network namespace
# "office" and one "site" (one address per site), joined through a vde hub and a wirefilter
# that delays each direction by half the round trip; at the site a kova-unitsim per unit (at
# the pace of the line with --bit-time), ser2net in front of each and an sshd of its own.
# Compares, for one unit and for N at once:
#   network: kova-unit read over rfc2217:// from the office
#   ansible: ansible-playbook in the office, kova.unit.backup over SSH at the site on the local
#            line, and the file fetched back to the office
#   bench/ansible_wan.sh [N [RTT_MS]]     (default 16 sites, 40 ms; build/ unless KOVA_BUILD_DIR;
#   KOVA_BENCH_SIM_ARGS= for simulators without the line's pace)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
bin=${KOVA_BUILD_DIR:-$src/build}
n=${1:-16}
rtt=${2:-40}
sim_args=${KOVA_BENCH_SIM_ARGS---bit-time}
tag=kw$$
off=${tag}o site=${tag}s mid=${tag}m
work=$(mktemp -d /tmp/kova-wan-XXXXXX)
pids=()

cleanup() {
    set +e
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    [ -f "$work/sshd.pid" ] && kill "$(cat "$work/sshd.pid")" 2>/dev/null
    [ -f "$work/switch.pid" ] && kill "$(cat "$work/switch.pid")" 2>/dev/null
    [ -f "$work/wirefilter.pgid" ] && kill -- "-$(cat "$work/wirefilter.pgid")" 2>/dev/null
    sleep 0.3
    for ns in "$off" "$site" "$mid"; do ip netns del "$ns" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
[ "$(id -u)" = 0 ] || { echo "run as root (network namespaces)" >&2; exit 2; }
for p in vde_switch wirefilter ser2net /usr/sbin/sshd ansible-playbook; do
    command -v "$p" >/dev/null || { echo "needs $p" >&2; exit 2; }
done

# The wire: office veth -- bridge A -- tap A == vde hub == wirefilter == tap B -- bridge B -- site veth.
in_mid() { ip netns exec "$mid" "$@"; }
ip netns add "$off"; ip netns add "$site"; ip netns add "$mid"
ip link add "${tag}a" type veth peer name "${tag}A" netns "$mid"
ip link set "${tag}a" netns "$off"
ip link add "${tag}b" type veth peer name "${tag}B" netns "$mid"
ip link set "${tag}b" netns "$site"
in_mid ip tuntap add dev tapA mode tap
in_mid ip tuntap add dev tapB mode tap
in_mid ip link add brA type bridge
in_mid ip link add brB type bridge
for d in tapA "${tag}A"; do in_mid ip link set "$d" master brA; done
for d in tapB "${tag}B"; do in_mid ip link set "$d" master brB; done
for d in tapA tapB brA brB "${tag}A" "${tag}B" lo; do in_mid ip link set "$d" up; done
ip -n "$off" addr add 10.37.0.1/24 dev "${tag}a"
for i in $(seq "$n"); do ip -n "$site" addr add "10.37.0.$((9 + i))/24" dev "${tag}b"; done
for ns in "$off" "$site"; do ip -n "$ns" link set lo up; done
ip -n "$off" link set "${tag}a" up
ip -n "$site" link set "${tag}b" up
in_mid vde_switch --daemon --hub --tap tapA --sock "$work/switch" --pidfile "$work/switch.pid" \
    </dev/null >"$work/switch.log" 2>&1
# wirefilter on a stdin that never ends (as the vde recipe runs it), in a process group of its own.
in_mid setsid -f sh -c 'echo $$ >"$1/wirefilter.pgid"; sleep infinity | wirefilter -v "$1/switch:tap://tapB" -d "$2"' \
    sh "$work" $((rtt / 2)) </dev/null >"$work/wirefilter.log" 2>&1

# The sites: a unit, ser2net on the site's address, and one sshd for all site addresses.
mkdir -p "$work/site" "$work/office"
for i in $(seq "$n"); do
    # shellcheck disable=SC2086
    "$bin/kova-unitsim" $sim_args --load "$src/examples/demo_unit.cfg" >"$work/sim$i.out" 2>/dev/null &
    pids+=($!)
done
for i in $(seq "$n"); do
    for _ in $(seq 50); do [ -s "$work/sim$i.out" ] && break; sleep 0.1; done
    dev=$(head -n 1 "$work/sim$i.out")
    printf '%s\n' "%YAML 1.1" "---" "connection: &unit$i" \
        "  accepter: telnet(rfc2217),tcp,10.37.0.$((9 + i)),4001" \
        "  connector: serialdev,$dev,19200n81,local" \
        "  options:" "    kickolduser: false" '    sendon: "\r"' >"$work/ser2net$i.yaml"
    ip netns exec "$site" ser2net -n -u -c "$work/ser2net$i.yaml" >"$work/ser2net$i.log" 2>&1 &
    pids+=($!)
    echo "site$i ansible_host=10.37.0.$((9 + i)) kova_port=$dev" >>"$work/inventory"
done
ssh-keygen -q -t ed25519 -N '' -f "$work/hostkey"
ssh-keygen -q -t ed25519 -N '' -f "$work/userkey"
cp "$work/userkey.pub" "$work/authorized_keys"
cat >"$work/sshd_config" <<CFG
ListenAddress 0.0.0.0:2222
HostKey $work/hostkey
AuthorizedKeysFile $work/authorized_keys
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
PidFile $work/sshd.pid
MaxStartups 64:30:100
Subsystem sftp internal-sftp
CFG
mkdir -p /run/sshd
ip netns exec "$site" /usr/sbin/sshd -f "$work/sshd_config" -E "$work/sshd.log"
sleep 1
# The round trip as TCP sees it: the time a connection takes to open (SYN, SYN-ACK).
ip netns exec "$off" python3 -c '
import socket, statistics, time
times = []
for _ in range(7):
    t = time.perf_counter()
    socket.create_connection(("10.37.0.10", 2222), timeout=5).close()
    times.append((time.perf_counter() - t) * 1000)
print("round trip office -> site: median %.1f ms (min %.1f, max %.1f)" % (statistics.median(times), min(times), max(times)))'

cat >"$work/backup.yml" <<'YML'
- hosts: all
  gather_facts: false
  tasks:
    - kova.unit.backup:
        port: "{{ kova_port }}"
        dest: "{{ site_dir }}/{{ inventory_hostname }}.cfg"
        kova_unit: "{{ kova_bin }}/kova-unit"
        kova_file: "{{ kova_bin }}/kova-file"
    - ansible.builtin.fetch:
        src: "{{ site_dir }}/{{ inventory_hostname }}.cfg"
        dest: "{{ office_dir }}/{{ inventory_hostname }}/unit.cfg"
        flat: true
YML
export ANSIBLE_COLLECTIONS_PATH="$src/ansible" ANSIBLE_HOST_KEY_CHECKING=False ANSIBLE_NOCOLOR=1 \
    ANSIBLE_PYTHON_INTERPRETER=/usr/bin/python3 ANSIBLE_LOCAL_TEMP="$work/al" ANSIBLE_REMOTE_TEMP="$work/ar" \
    ANSIBLE_SSH_CONTROL_PATH_DIR="$work/cp" ANSIBLE_CONFIG="$work/none.cfg" ANSIBLE_FORKS="$n"
play() {
    ip netns exec "$off" ansible-playbook -i "$work/inventory" -u root -e ansible_port=2222 \
        -e "ansible_ssh_private_key_file=$work/userkey" -e "site_dir=$work/site" \
        -e "office_dir=$work/office" -e "kova_bin=$bin" \
        --ssh-common-args '-o UserKnownHostsFile=/dev/null' -l "$1" "$work/backup.yml"
}
seconds() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }
read_net() { exec ip netns exec "$off" "$bin/kova-unit" read --quiet --port "rfc2217://10.37.0.$((9 + $1)):4001" -o "$work/office/net$1.cfg"; }
export -f read_net
export off bin work

t0=$(seconds); (read_net 1); t1=$(seconds)
echo "one unit, network read over rfc2217 from the office: $(elapsed "$t0" "$t1") s"
t0=$(seconds); play site1 >"$work/play1.out" 2>&1 || { cat "$work/play1.out"; exit 1; }; t1=$(seconds)
echo "one unit, ansible over ssh, read at the site, fetched: $(elapsed "$t0" "$t1") s"
t0=$(seconds); seq "$n" | xargs -P "$n" -I{} bash -c 'read_net {}'; t1=$(seconds)
echo "$n units at once, network reads (xargs -P $n): $(elapsed "$t0" "$t1") s"
rm -f "$work"/site/*.cfg
t0=$(seconds); play all >"$work/playn.out" 2>&1 || { cat "$work/playn.out"; exit 1; }; t1=$(seconds)
echo "$n units at once, ansible (forks $n): $(elapsed "$t0" "$t1") s"
for i in $(seq "$n"); do
    "$bin/kova-file" diff "$work/office/net$i.cfg" "$work/office/site$i/unit.cfg" >/dev/null ||
        { echo "site$i: the two backups differ" >&2; exit 1; }
done
echo "every unit's two backups hold the same values"

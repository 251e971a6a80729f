#!/usr/bin/env bash
# End to end against a real print server: a private cupsd started here (its own
# configuration directory, a free port on 127.0.0.1) with a queue that accepts into a file
# through a backend of this script's and one that rejects jobs. kova at 80x25 prints the
# configuration report through "lp -d QUEUE": PRINT DONE only when the job was accepted
# (and it then arrives whole, titled, ending on a form feed), PRINT ERROR with lp's own
# words on the error dialog's bottom line when it was not (queue rejecting, no such
# queue, print server gone).
# Usage: print_cups.sh BUILD_DIR
. "$(dirname "$0")/lib/common.bash"
e2e_init cups "$@"

PATH=$PATH:/usr/sbin:/sbin
for tool in cupsd lp lpadmin cupsreject lpstat; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: cups is not installed ($tool missing; scripts/deps.sh installs it)"
        exit 77   # ctest: skipped, not passed
    fi
done

cups="$work/cups"
mkdir -p "$cups"/{etc,spool,cache,state,log,bin/backend}
for dir in filter cgi-bin daemon notifier monitor driver; do
    [ -d "/usr/lib/cups/$dir" ] && ln -s "/usr/lib/cups/$dir" "$cups/bin/$dir"
done
# The backend appends each job to the file its device URI names and records the job's
# title beside it. Mode 0700: cupsd runs it as the owner.
cat >"$cups/bin/backend/kovafile" <<'EOF'
#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct kovafile "Unknown" "KOVA test file"'; exit 0; fi
out=${DEVICE_URI#kovafile:}
printf '%s\n' "$3" >>"$out.titles"
if [ -n "$6" ]; then cat "$6" >>"$out"; else cat >>"$out"; fi
EOF
chmod 700 "$cups/bin/backend/kovafile"

cat >"$cups/etc/cups-files.conf" <<EOF
ServerRoot $cups/etc
ServerBin $cups/bin
RequestRoot $cups/spool
CacheDir $cups/cache
StateDir $cups/state
TempDir $cups/spool
ErrorLog $cups/log/error_log
AccessLog $cups/log/access_log
PageLog $cups/log/page_log
EOF

cupsd_pid=""
stop_cupsd() {
    if [ -n "$cupsd_pid" ]; then
        kill "$cupsd_pid" 2>/dev/null || true
        wait "$cupsd_pid" 2>/dev/null || true
        cupsd_pid=""
    fi
}
e2e_at_exit stop_cupsd

# A port nothing answers on, then cupsd on it; tried again when another program took it first.
start_cupsd() {
    local attempt port
    for attempt in 1 2 3 4 5; do
        port=$((20000 + RANDOM % 40000))
        if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then continue; fi
        cat >"$cups/etc/cupsd.conf" <<EOF
Listen 127.0.0.1:$port
LogLevel warn
WebInterface No
Browsing No
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Location /admin>
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
        cupsd -f -c "$cups/etc/cupsd.conf" -s "$cups/etc/cups-files.conf" 2>>"$cups/log/cupsd.err" &
        cupsd_pid=$!
        export CUPS_SERVER="127.0.0.1:$port"
        for _ in $(seq 50); do
            lpstat -r 2>/dev/null | grep -q "is running" && return 0
            kill -0 "$cupsd_pid" 2>/dev/null || break
            sleep 0.1
        done
        stop_cupsd
    done
    cat "$cups/log/cupsd.err" "$cups/log/error_log" 2>/dev/null || true
    fail "cupsd did not start"
}
start_cupsd
lpadmin -p good -E -v "kovafile:$work/good.out" 2>/dev/null
lpadmin -p bad -E -v "kovafile:$work/bad.out" 2>/dev/null
cupsreject bad

cp "$build/kova.hlp" "$work/"
cp "$src/tests/files/fixtures/rich_3x.cfg" "$work/rich.cfg"
mkdir -m 700 "$work/run"

start_kova() {
    start_session "cd '$work' && export XDG_RUNTIME_DIR='$work/run' KOVA_LPT1='$1' CUPS_SERVER='$CUPS_SERVER' TERM=xterm-256color && exec '$kova'"
    wait_for "Olvane Hardware Configuration Program"
    open_settings "rich.cfg"
}
exit_kova() {
    keys f; wait_for "<Exit Program>"
    keys x
    wait_session_end || fail "kova did not exit"
}
print_report() {
    keys f; wait_for "<Print>"
    keys p; wait_for "PRINT DATA"
    keys Enter
}
# The error dialog with the text on its bottom line, then OK.
expect_print_error() {
    wait_for "ERROR PRINTING DATA"
    screen=$(screen_text)
    printf '%s\n' "$screen" | grep -qF -- "$1" || fail "the error dialog does not say: $1"
    keys Enter
    wait_for "PRINT ERROR"
    screen=$(screen_text)
    printf '%s\n' "$screen" | grep -qF "PRINT DONE" && fail "a failed print shown as done"
    return 0
}

# --- 1. A queue that accepts: the report arrives whole, titled, with its form feed ---
start_kova "|lp -d good"
keys f; wait_for "<Save File>"
save_settings "saved.cfg"
keys Escape
print_report
wait_for "PRINT DONE"
{ cat "$work/saved.cfg"; printf '\f'; } >"$work/expected.out"
for _ in $(seq 100); do cmp -s "$work/expected.out" "$work/good.out" && break; sleep 0.1; done
cmp "$work/expected.out" "$work/good.out" || fail "the print server's copy differs from the report and a form feed"
[ "$(cat "$work/good.out.titles")" = "KOVA configuration report" ] || fail "job title: $(cat "$work/good.out.titles")"

# --- 2. A queue that rejects jobs: PRINT ERROR with lp's reason ---
exit_kova
start_kova "|lp -d bad"
print_report
expect_print_error 'Destination "bad" is not accepting'
[ ! -e "$work/bad.out" ] || fail "the rejecting queue printed"
exit_kova

# --- 3. No such queue ---
start_kova "|lp -d nosuch"
print_report
expect_print_error "The printer or class does not exist"
exit_kova

# --- 4. The print server gone ---
stop_cupsd
start_kova "|lp -d good"
print_report
wait_for "ERROR PRINTING DATA"
screen=$(screen_text)
keys Enter
wait_for "PRINT ERROR"
exit_kova
[ -z "$(ls -A "$work/run/kova")" ] || fail "spooler files left after exit: $(ls "$work/run/kova")"
[ "$(wc -c <"$work/good.out")" -eq "$(wc -c <"$work/expected.out")" ] || fail "a failed job reached the queue"
echo "print_cups: ok"

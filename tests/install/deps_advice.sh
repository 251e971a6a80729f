# scripts/deps.sh for a user who is not root: without a working sudo it installs nothing
# and says which packages to install and how; `run` asks only for what building and
# running needs, `test` for the test tools as well.
#   bash deps_advice.sh BUILD_DIR
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
fake=$(mktemp -d /tmp/kova-deps-XXXXXX)
trap 'rm -rf "$fake"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Nothing is installed, the user is not root, and sudo refuses; apt-get notes any call.
printf '#!/bin/sh\nexit 1\n' >"$fake/dpkg-query"
printf '#!/bin/sh\necho 1000\n' >"$fake/id"
printf '#!/bin/sh\necho "$@" >>"%s/apt-calls"\nexit 0\n' "$fake" >"$fake/apt-get"
printf '#!/bin/sh\necho "user is not in the sudoers file" >&2\nexit 1\n' >"$fake/sudo"
chmod +x "$fake"/*

for sudo_there in yes no; do
    [ "$sudo_there" = no ] && rm -f "$fake/sudo"
    for list in run test; do
        status=0
        out=$(PATH="$fake:$PATH" bash "$src/scripts/deps.sh" "$list" 2>&1) || status=$?
        [ "$status" = 1 ] || fail "$list (sudo $sudo_there): exit $status"
        grep -q "su -c 'apt-get update && apt-get install -y build-essential cmake" <<<"$out" ||
            fail "$list (sudo $sudo_there): no command to run as root: $out"
        for p in libncurses-dev cmake; do grep -q "$p" <<<"$out" || fail "$list: $p not named"; done
        if [ "$list" = run ]; then
            for p in libgtest-dev libbenchmark-dev clang cups; do
                sed -n '/which are not installed:/{n;p}' <<<"$out" | tr ' ' '\n' | grep -qx -- "$p" && fail "run asks for the test package $p"
            done
        else
            for p in libgtest-dev libbenchmark-dev clang cups man-db dpkg-dev; do
                sed -n '/which are not installed:/{n;p}' <<<"$out" | tr ' ' '\n' | grep -qx -- "$p" || fail "test does not ask for $p"
            done
        fi
    done
done
[ ! -e "$fake/apt-calls" ] || fail "apt-get was run without root: $(cat "$fake/apt-calls")"
echo "deps advice ok"

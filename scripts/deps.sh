#!/usr/bin/env bash
# Installs the Debian packages KOVA needs, when any is missing:
#   scripts/deps.sh run    what building and running needs (scripts/run.sh)
#   scripts/deps.sh test   that, and what the tests, benchmarks and fuzzing need (scripts/test.sh)
# As root it installs them; otherwise through sudo when sudo is there and lets the user in,
# else it says which packages to install and how, and exits 1.
set -euo pipefail
# nlohmann-json3-dev is a build need: the JSON of kova-file export and import.
run_pkgs=(build-essential cmake pkg-config libncurses-dev ncurses-term cups-client nlohmann-json3-dev)
# GoogleTest and Google Benchmark; tmux for the end-to-end scripts; clang and its runtime
# libraries (libFuzzer, sanitizers) for scripts/fuzz.sh; a print server and PDF tools for the
# print tests and the report's browser test (chromium; python3 reads its pixels); man-db,
# dpkg-dev and file (the package build asks it about each installed file) for the manual pages
# and the package test, lintian to check the package; ser2net, the terminal server the network
# port tests start in front of the simulator, and socat; ansible-core for the kova.unit
# collection's playbook tests.
test_pkgs=(libgtest-dev libgmock-dev libbenchmark-dev tmux clang libclang-rt-dev cups cups-bsd cups-daemon poppler-utils
           chromium man-db dpkg-dev file lintian ser2net socat python3 ansible-core)
case ${1:-test} in
  run) pkgs=("${run_pkgs[@]}") ;;
  test) pkgs=("${run_pkgs[@]}" "${test_pkgs[@]}") ;;
  *) echo "usage: scripts/deps.sh run|test" >&2; exit 2 ;;
esac
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

advise() {
  cat >&2 <<MSG
KOVA needs these Debian packages, which are not installed:
  ${missing[*]}
Install them as root, then start the script again:
  su -c 'apt-get update && apt-get install -y ${missing[*]}'
(where sudo is set up for you: sudo apt-get install -y ${missing[*]})
MSG
  exit 1
}

export DEBIAN_FRONTEND=noninteractive
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
  exit 0
fi
command -v sudo >/dev/null 2>&1 || advise
echo "Installing through sudo: ${missing[*]}"
sudo apt-get update -qq || advise
sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" || advise

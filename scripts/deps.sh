#!/usr/bin/env bash
# Installs the Debian packages KOVA needs to build, test and run, when any is missing.
set -euo pipefail
# clang and its runtime libraries (libFuzzer, sanitizers) build the fuzz targets (scripts/fuzz.sh);
# nlohmann-json3-dev is the JSON of kova-file export and import; chromium and poppler-utils
# render and read the HTML report in its browser test; cups-daemon: the printing test runs a
# private print server (tests/e2e/print_cups.sh).
pkgs=(build-essential cmake pkg-config libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev tmux ncurses-term cups-client
      cups-daemon clang libclang-rt-dev nlohmann-json3-dev chromium poppler-utils)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
